# The Debian package of the programs (cpack -G DEB).
