# Sources are compiled in batches: one compiler run reads the toolkit's and the standard
# library's headers once for several files, which is most of a file's compile time.
# -DHARBELL_UNITY_BATCH=1 compiles every file alone.
set(HARBELL_UNITY_BATCH 8 CACHE STRING "Source files compiled together (1: one at a time)")
if(HARBELL_UNITY_BATCH GREATER 1)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${HARBELL_UNITY_BATCH})
  # In a batch every source file but the batch's own counts as a header, where a class
  # with a member from an anonymous namespace would be a fault; in a source file it is not.
  add_compile_options(-Wno-subobject-linkage)
endif()

# harbell_compile_alone(DIR FILE...): files (relative to the project) whose file-local
# names or macros clash with a neighbour's in a batch; DIR is the folder whose
# CMakeLists.txt makes their target.
function(harbell_compile_alone dir)
  list(TRANSFORM ARGN PREPEND "${PROJECT_SOURCE_DIR}/")
  set_source_files_properties(${ARGN} DIRECTORY "${PROJECT_SOURCE_DIR}/${dir}"
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
