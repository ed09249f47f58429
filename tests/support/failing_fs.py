"""A tiny file system whose reading and closing fail where its names say.

Run as: failing_fs.py MOUNTPOINT (in the foreground; unmount to stop it).

    /detail/good.txt     a file
    /detail/eio.txt      its details fail with an input/output error
    /tree/good.txt       a file
    /tree/broken/        reading it fails with an input/output error
    /quiet/good.txt      a file
    /quiet/locked/       opening it is refused for permission
    /quiet/secret.txt    its details are refused for permission
    /midway/good.txt     a file
    /midway/gone/        its second read fails: the directory has gone
    /midway/refused/     its second read is refused for permission
    /cut/good.txt        a file; the second read fails with an input/output error
    /sink/lost.txt       takes every write, and its every close (flush) fails
                         with an input/output error, as a network file system
                         that finds at the close that it could not keep them

Everything else refuses to be written.

A directory whose second read fails hands its entries over in the first, with
offsets, so that the kernel asks again where a real directory would go on.
"""
import errno
import stat
import sys

try:
    import fusepy as fuse  # the module's name in the Debian package
except ImportError:
    import fuse

MTIME = 708868800  # 18 June 1992, noon UTC

DIRECTORIES = {
    "/": ["detail", "tree", "quiet", "midway", "cut", "sink"],
    "/detail": ["good.txt", "eio.txt"],
    "/tree": ["good.txt", "broken"],
    "/tree/broken": ["never.txt"],
    "/quiet": ["good.txt", "locked", "secret.txt"],
    "/quiet/locked": ["never.txt"],
    "/midway": ["good.txt", "gone", "refused"],
    "/midway/gone": ["first.txt"],
    "/midway/refused": ["first.txt"],
    "/cut": ["good.txt"],
    "/sink": ["lost.txt"],
}
LOSING_CLOSE = "/sink/lost.txt"

FAILING_DETAILS = {"/detail/eio.txt": errno.EIO, "/quiet/secret.txt": errno.EACCES}
FAILING_READS = {"/tree/broken": errno.EIO, "/quiet/locked": errno.EACCES}
FAILING_SECOND_READS = {"/midway/gone": errno.ENOENT, "/midway/refused": errno.EACCES, "/cut": errno.EIO}


class FailingFs(fuse.Operations):
    def getattr(self, path, fh=None):
        if path in FAILING_DETAILS:
            raise fuse.FuseOSError(FAILING_DETAILS[path])
        if path in DIRECTORIES:
            return {"st_mode": stat.S_IFDIR | 0o755, "st_nlink": 2, "st_mtime": MTIME}
        parent, _, name = path.rpartition("/")
        if name in DIRECTORIES.get(parent or "/", []):
            return {"st_mode": stat.S_IFREG | 0o644, "st_nlink": 1, "st_size": 3, "st_mtime": MTIME}
        raise fuse.FuseOSError(errno.ENOENT)

    def __init__(self):
        self.reads = {}  # of each open directory, by its handle
        self.next_handle = 1

    def opendir(self, path):
        if path == "/quiet/locked":
            raise fuse.FuseOSError(errno.EACCES)
        self.next_handle += 1
        self.reads[self.next_handle] = 0
        return self.next_handle

    def releasedir(self, path, fh):
        self.reads.pop(fh, None)
        return 0

    def truncate(self, path, length, fh=None):
        if path != LOSING_CLOSE:
            raise fuse.FuseOSError(errno.EROFS)
        return 0

    def write(self, path, data, offset, fh):
        if path != LOSING_CLOSE:
            raise fuse.FuseOSError(errno.EROFS)
        return len(data)

    def flush(self, path, fh):
        if path == LOSING_CLOSE:
            raise fuse.FuseOSError(errno.EIO)
        return 0

    def readdir(self, path, fh):
        if path in FAILING_READS:
            raise fuse.FuseOSError(FAILING_READS[path])
        names = [".", ".."] + DIRECTORIES[path]
        if path not in FAILING_SECOND_READS:
            return names
        self.reads[fh] = self.reads.get(fh, 0) + 1
        if self.reads[fh] > 1:
            raise fuse.FuseOSError(FAILING_SECOND_READS[path])
        return [(name, None, offset + 1) for offset, name in enumerate(names)]


if __name__ == "__main__":
    fuse.FUSE(FailingFs(), sys.argv[1], foreground=True, nothreads=True)
