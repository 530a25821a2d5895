# Shared settings of the build scripts (sourced).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 \
       CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
jobs="${KIVO_JOBS:-$(nproc)}"
configure() { # configure BUILD_DIR [extra cmake args...]
  local dir="$1"; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
  fi
}
# The fuzzing build (clang, libFuzzer, AddressSanitizer, UBSan) that CI and scripts/fuzz share,
# so each reuses the other's compiler cache: optimised lightly, with line tables for the traces
# (KIVO_FUZZ_OPT=-O0 halves a cold build, for the few inputs CI runs).
# (ccache caches clang's precompiled header only without its time stamp.)
configure_fuzz() { # configure_fuzz BUILD_DIR
  CC=clang CXX=clang++ configure "$1" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="${KIVO_FUZZ_OPT:--O1} -gline-tables-only" \
    -DKIVO_TESTS=OFF -DKIVO_FUZZ=ON -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=12 \
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_CXX_FLAGS='-Xclang -fno-pch-timestamp'
}
