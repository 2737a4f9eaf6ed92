# Proves that the build enforces the layering: for one target, every folder
# of the project is included once in a preprocessor run with exactly the
# target's include folders. A folder the target may see must be found; any
# other must not be. Run by ctest with
#   -DCOMPILER= -DTARGET= -DDIRS=<include folders> -DSEES=<folders> -DFOLDERS=<all> -DSOURCE= -DWORK=
cmake_minimum_required(VERSION 3.25)
set(flags -std=c++20 -E -o /dev/null)
foreach(dir IN LISTS DIRS)
  list(APPEND flags -I${dir})
endforeach()
file(MAKE_DIRECTORY ${WORK})
set(failures "")
foreach(folder IN LISTS FOLDERS)
  file(GLOB headers RELATIVE ${SOURCE}/${folder} ${SOURCE}/${folder}/*.h)
  list(SORT headers)
  list(GET headers 0 header)
  set(probe ${WORK}/${TARGET}_sees_${folder}.cpp)
  file(WRITE ${probe} "#include \"${folder}/${header}\"\n")
  execute_process(COMMAND ${COMPILER} ${flags} ${probe}
                  RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
  list(FIND SEES ${folder} allowed)
  if(allowed GREATER -1 AND NOT status EQUAL 0)
    string(APPEND failures "${TARGET} may include ${folder}/${header} but cannot:\n${errors}\n")
  elseif(allowed EQUAL -1 AND status EQUAL 0)
    string(APPEND failures "${TARGET} must not see ${folder}/ but includes ${folder}/${header}\n")
  elseif(allowed EQUAL -1 AND NOT errors MATCHES "${folder}/${header}: No such file")
    string(APPEND failures "${TARGET} including ${folder}/${header} failed for another reason:\n${errors}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
