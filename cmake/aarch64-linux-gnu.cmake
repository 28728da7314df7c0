# Cross build for 64-bit ARM Linux with Debian's cross compiler and the arm64 multiarch
# libraries (scripts/cross-arm64 installs both). Test and benchmark executables run
# through user-mode emulation.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Headers are shared by the architectures (multiarch); libraries and CMake packages come
# from the aarch64 folders, never the host's.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake)

set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The arm64 loader and libraries are installed under / by multiarch: qemu finds them there.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
