#!/bin/sh
# Makes, from the Linux side, a folder with a directory and a link to it,
# which Wine shows as a directory that is a reparse point.
#   make_link_tree.sh FOLDER
set -eu
folder=$1
rm -rf "$folder"
mkdir -p "$folder/real"
printf 'x' > "$folder/real/inside.txt"
ln -s real "$folder/link"
