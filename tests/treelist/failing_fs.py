"""A tiny read-only file system whose reading fails where its names say.

Run as: failing_fs.py MOUNTPOINT (in the foreground; unmount to stop it).

    /detail/good.txt     a file
    /detail/eio.txt      its details fail with an input/output error
    /tree/good.txt       a file
    /tree/broken/        reading it fails with an input/output error
    /quiet/good.txt      a file
    /quiet/locked/       opening it is refused for permission
    /quiet/secret.txt    its details are refused for permission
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
    "/": ["detail", "tree", "quiet"],
    "/detail": ["good.txt", "eio.txt"],
    "/tree": ["good.txt", "broken"],
    "/tree/broken": ["never.txt"],
    "/quiet": ["good.txt", "locked", "secret.txt"],
    "/quiet/locked": ["never.txt"],
}
FAILING_DETAILS = {"/detail/eio.txt": errno.EIO, "/quiet/secret.txt": errno.EACCES}
FAILING_READS = {"/tree/broken": errno.EIO, "/quiet/locked": errno.EACCES}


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

    def opendir(self, path):
        if path == "/quiet/locked":
            raise fuse.FuseOSError(errno.EACCES)
        return 0

    def readdir(self, path, fh):
        if path in FAILING_READS:
            raise fuse.FuseOSError(FAILING_READS[path])
        return [".", ".."] + DIRECTORIES[path]


if __name__ == "__main__":
    fuse.FUSE(FailingFs(), sys.argv[1], foreground=True, nothreads=True, ro=True)
