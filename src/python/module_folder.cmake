# Run by cmake --install: chooses GENOTA_PYTHON_DIR, the folder under the
# prefix of this install where the interpreter the module was built for
# (GENOTA_PYTHON, of version GENOTA_PYTHON_VERSION) imports it with no
# PYTHONPATH. Debian's interpreter looks in lib/python3/dist-packages under
# /usr and lib/python3.X/dist-packages under /usr/local, and for a user's own
# packages in the user site under the user base (~/.local), which it names
# site-packages: a prefix that is the user base gets the user site.
function(genotaComparablePath path out)
  string(REGEX REPLACE "(.)/+$" "\\1" path "${path}")
  file(REAL_PATH "${path}" path)
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(GENOTA_PYTHON_DIR lib/python3/dist-packages)
else()
  set(GENOTA_PYTHON_DIR lib/python${GENOTA_PYTHON_VERSION}/dist-packages)
  execute_process(COMMAND "${GENOTA_PYTHON}" -c "import site; print(site.getuserbase()); print(site.getusersitepackages())"
    OUTPUT_VARIABLE userSite RESULT_VARIABLE failed ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" userSite "${userSite}")
  list(LENGTH userSite lines)
  if(NOT failed AND lines EQUAL 2)
    list(GET userSite 0 userBase)
    list(GET userSite 1 userPackages)
    genotaComparablePath("${userBase}" userBase)
    genotaComparablePath("${CMAKE_INSTALL_PREFIX}" prefix)
    if(prefix STREQUAL userBase)
      genotaComparablePath("${userPackages}" userPackages)
      file(RELATIVE_PATH GENOTA_PYTHON_DIR "${userBase}" "${userPackages}")
    endif()
  endif()
endif()
