# Sourced by the build scripts: compile through ccache when it is installed, so a second build
# of the same sources (another clone, another preset's shared files, CI's next run) reuses
# what the first compiled. Paths are taken relative to the checkout, so clones share hits.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
fi
