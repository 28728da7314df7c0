# Every dependency is a Debian 12 package installed by scripts/install-deps.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
pkg_check_modules(SDL2_TTF   REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(GMP        REQUIRED IMPORTED_TARGET gmp gmpxx)
pkg_check_modules(IMGUI      REQUIRED IMPORTED_TARGET imgui)

# Recast/Detour ship plain libraries without a CMake package.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOUR_CROWD_LIB DetourCrowd REQUIRED)
add_library(recast_detour INTERFACE)
target_include_directories(recast_detour SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(recast_detour INTERFACE ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB})

# tweeny is header-only.
find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h REQUIRED)
add_library(tweeny_headers INTERFACE)
target_include_directories(tweeny_headers SYSTEM INTERFACE ${TWEENY_INCLUDE_DIR}/tweeny)

# The SDL_Renderer backend of Dear ImGui is shipped as an example source file.
find_file(IMGUI_SDLRENDERER_CPP imgui_impl_sdlrenderer.cpp
  PATHS /usr/share/doc/libimgui-dev/examples /usr/share/imgui
  PATH_SUFFIXES backends examples/backends NO_DEFAULT_PATH REQUIRED)

if(DINER_TESTS)
  find_package(GTest REQUIRED)
endif()
if(DINER_BENCH)
  find_package(benchmark REQUIRED)
endif()
