# The game for the browser (configured by scripts/web.sh with Emscripten's
# toolchain): the SDL backend with the page's part, linked into a .js/.wasm
# pair with the shipped data packed beside it.
#   GLENROW_WEB_DATA   folder holding the shipped data as installed (staged by scripts/web.sh)
#   GLENROW_WEB_NAME   base name of the output (.js, .wasm, .data)
#   GLENROW_WEB_THREADS  ON: built with threads (the page needs cross-origin isolation)
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
set(GLENROW_WEB_NAME tibbit-glenrow-2 CACHE STRING "base name of the browser build's files")
set(GLENROW_WEB_DATA "" CACHE PATH "the shipped data, staged")

file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/*.cpp)
add_library(glenrow_sdl STATIC ${SDL_SOURCES} ${WEB_SOURCES})
target_include_directories(glenrow_sdl PRIVATE ${GLENROW_LAYER_ROOTS}/platform)
target_link_libraries(glenrow_sdl PUBLIC glenrow_platform SDL2::SDL2-static SDL2_mixer::SDL2_mixer-static)
target_compile_options(glenrow_sdl PRIVATE ${GLENROW_WARNINGS} ${GLENROW_STRICT_WARNINGS})

add_executable(tibbit-glenrow-2 ${CMAKE_SOURCE_DIR}/src/game/main.cpp)
target_include_directories(tibbit-glenrow-2 PRIVATE ${GLENROW_ALL_ROOT})
target_link_libraries(tibbit-glenrow-2 PRIVATE glenrow_game glenrow_sdl)
target_compile_options(tibbit-glenrow-2 PRIVATE ${GLENROW_WARNINGS})
set_target_properties(tibbit-glenrow-2 PROPERTIES OUTPUT_NAME ${GLENROW_WEB_NAME} SUFFIX .js)
set(web ${CMAKE_SOURCE_DIR}/src/platform/web)
target_link_options(tibbit-glenrow-2 PRIVATE
  # Delay, paced presents and the hint search's slices give the page's
  # thread back to the browser midway through a call.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=131072
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web,worker -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=FS
  # SDL built outside Emscripten's own ports calls these from its JavaScript.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/library_funcs.json"
  -lidbfs.js --pre-js ${web}/pre.js
  --preload-file ${GLENROW_WEB_DATA}@/share/tibbit-glenrow-2)
set_property(TARGET tibbit-glenrow-2 APPEND PROPERTY LINK_DEPENDS ${web}/pre.js ${GLENROW_WEB_DATA}.stamp)
if(GLENROW_WEB_THREADS)
  target_link_options(tibbit-glenrow-2 PRIVATE -pthread -sPTHREAD_POOL_SIZE=2)
endif()
