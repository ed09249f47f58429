#!/bin/sh
# Makes, from the Linux side, a tree of names that a Windows path cannot
# spell as it stands: names ending in a dot or a space, and names of devices
# (con, aux, nul.x, CON.d), beside "dup" and "dup." that the usual rules take
# for one name. Every file holds its own name and is dated 18 June 1992, noon
# UTC.  make_odd_names.sh FOLDER
set -eu
folder=$1
rm -rf "$folder"
mkdir -p "$folder/tree"
cd "$folder/tree"
for name in dup dup. con aux nul.x CON.d 'space ' 'dots..'; do
  mkdir "$name"
  printf '%s' "$name" > "$name/in.txt"
done
printf '%s' 'only in dup' > dup/dup.txt
printf '%s' 'only in dup.' > dup./dot.txt
for name in con.txt end. 'trail ' prn; do
  printf '%s' "$name" > "$name"
done
find . -exec touch -h -d @708868800 {} +
