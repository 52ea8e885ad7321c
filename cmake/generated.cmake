# Generated tables: each generator in tools/gen/ turns a data file of data/ into C++ at build time.
# qv_generate(NAME SCRIPT DATA...) adds ${QV_GEN_DIR}/NAME.cpp (and NAME.h) to QV_GENERATED_SOURCES.
set(QV_GENERATED_SOURCES "")
# Every generator reruns when any of them changes: they share their readers.
file(GLOB QV_GENERATOR_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen/*.py)
function(qv_generate name script)
  set(data ${ARGN})
  set(out_cpp ${QV_GEN_DIR}/${name}.cpp)
  set(out_h ${QV_GEN_DIR}/${name}.h)
  add_custom_command(
    OUTPUT ${out_cpp} ${out_h}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/gen/${script} --out-dir ${QV_GEN_DIR} --name ${name}
            ${data}
    DEPENDS ${QV_GENERATOR_SCRIPTS} ${data}
    COMMENT "Generating ${name}"
    VERBATIM)
  set(QV_GENERATED_SOURCES ${QV_GENERATED_SOURCES} ${out_cpp} ${out_h} PARENT_SCOPE)
endfunction()

# Each generated table registers itself here.
file(GLOB QV_GEN_FRAGMENTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/gen/*.cmake)
foreach(fragment ${QV_GEN_FRAGMENTS})
  include(${fragment})
endforeach()
