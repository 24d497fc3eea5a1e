# How the build is made fast, for every target of every folder (included before any target
# is declared, so a new folder gets all of it without an edit).
#
# Unity builds: the sources of a target are compiled in batches, one translation unit per
# batch, so the project's and the toolkit's headers are parsed once a batch instead of once a
# source. Sources with options of their own are compiled alone (CMake leaves them out), and a
# source that cannot share its batch sets SKIP_UNITY_BUILD_INCLUSION. File-local names must
# therefore be unique within a library or test program.
option(UPEX_UNITY "Compile the sources of each target in batches (unity build)" ON)
set(UPEX_UNITY_BATCH 8 CACHE STRING "Sources in one unity batch")
if(UPEX_UNITY)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${UPEX_UNITY_BATCH})
    # In a batch every source but the batch file counts as a header to g++, which then warns
    # about a test fixture in an anonymous namespace used by the test classes around it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-subobject-linkage)
    endif()
endif()

# Lean: optimised as RelWithDebInfo, without debug information, for builds that only run the
# tests (CI); the sanitizers' build takes -O1, their usual level. A developer's build and
# scripts/run.sh keep RelWithDebInfo.
if(UPEX_SANITIZE OR UPEX_FUZZ)
    set(lean_flags "-O1 -DNDEBUG")
else()
    set(lean_flags "-O2 -DNDEBUG")
endif()
# (CMake makes an empty cache entry for the flags of a build type it does not know.)
foreach(lang C CXX)
    if(NOT CMAKE_${lang}_FLAGS_LEAN)
        set(CMAKE_${lang}_FLAGS_LEAN "${lean_flags}" CACHE STRING "Flags of the Lean build type" FORCE)
    endif()
endforeach()
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_LEAN "" CACHE STRING "Link flags of the Lean build type")
endforeach()
mark_as_advanced(CMAKE_C_FLAGS_LEAN CMAKE_CXX_FLAGS_LEAN CMAKE_EXE_LINKER_FLAGS_LEAN
                 CMAKE_SHARED_LINKER_FLAGS_LEAN CMAKE_MODULE_LINKER_FLAGS_LEAN)

# The fastest linker the machine has (scripts/install-deps.sh installs mold).
set(UPEX_LINKER "" CACHE STRING "Linker: mold, lld or default (the compiler's); empty takes the first found")
include(CheckLinkerFlag)
if(UPEX_LINKER STREQUAL "")
    foreach(linker mold lld)
        check_linker_flag(CXX -fuse-ld=${linker} UPEX_HAVE_${linker})
        if(UPEX_HAVE_${linker})
            add_link_options(-fuse-ld=${linker})
            break()
        endif()
    endforeach()
elseif(NOT UPEX_LINKER STREQUAL "default")
    add_link_options(-fuse-ld=${UPEX_LINKER})
endif()

# Every link keeps only the libraries it uses, and a shared library names all it needs: an
# unresolved symbol fails its own link instead of the first program that loads it. (The
# sanitizers' runtime lives in the programs, so their shared libraries are left open.)
add_link_options(-Wl,-O1,--as-needed)

# Less for the dynamic loader to do at every start. A shared library's calls and vtable
# entries that name its own functions are bound when it is linked instead of being looked up
# through every loaded library at start (nothing of ours replaces a library's function by
# defining one of the same name); data keeps its one address across program and libraries.
add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:-Wl,-Bsymbolic-functions>"
                 "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,MODULE_LIBRARY>:-Wl,-Bsymbolic-functions>")
if(NOT UPEX_SANITIZE AND NOT UPEX_FUZZ)
    add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:-Wl,--no-undefined>")
endif()

# Packed relative relocations: most of what the loader does for our files at every start is
# to add the load address to a pointer (vtables, string tables), one 24-byte entry each; packed,
# a bitmap entry covers 63 of them, and the tables shrink tenfold. mold 1.10 writes them
# without the version need the C library insists on (it refuses to load the result); lld from
# version 15 and GNU ld write them right. So the optimised builds link what is started and
# loaded (the program, our shared libraries and drivers; a target sets UPEX_PACKED_RELOCS to
# join) with lld 15 where it is installed, else with GNU ld. Test programs keep the fast
# linker: they are linked often and started once.
#
# With lld, each function is compiled into a section of its own, and the functions a start
# runs (listed in cmake/start-order/<target>.txt by scripts/start-order.sh) are laid side by
# side at the front of their file's code: a start then maps a few hundred kilobytes of our
# code instead of a page in every part of it, as the system maps the neighbours of every page
# it reads.
set(upex_packed_genex "")
set(upex_start_order OFF)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|Lean)$" AND NOT UPEX_SANITIZE AND NOT UPEX_FUZZ)
    set(upex_packed_genex "$<OR:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>,$<STREQUAL:$<TARGET_PROPERTY:TYPE>,MODULE_LIBRARY>,$<BOOL:$<TARGET_PROPERTY:UPEX_PACKED_RELOCS>>>")
    find_program(UPEX_LLD_PACKED ld.lld PATHS /usr/lib/llvm-16/bin /usr/lib/llvm-15/bin NO_DEFAULT_PATH)
    set(upex_lld_flags "")
    if(UPEX_LLD_PACKED)
        get_filename_component(upex_lld_dir ${UPEX_LLD_PACKED} DIRECTORY)
        set(upex_lld_flags "-B${upex_lld_dir};-fuse-ld=lld")
        check_linker_flag(CXX "${upex_lld_flags};-Wl,-z,pack-relative-relocs,--fatal-warnings" UPEX_HAVE_LLD_RELR)
    endif()
    if(UPEX_HAVE_LLD_RELR)
        add_link_options("$<${upex_packed_genex}:${upex_lld_flags};-Wl,-z,pack-relative-relocs>")
        # The Lean build, which only runs the tests and the benchmarks, links the started
        # files as a user's build does, but keeps its objects: the start order needs every
        # function in a section of its own, a build of everything anew.
        if(NOT CMAKE_BUILD_TYPE STREQUAL "Lean")
            add_compile_options(-ffunction-sections)
            set(upex_start_order ON)
        endif()
    else()
        check_linker_flag(CXX "-fuse-ld=bfd;-Wl,-z,pack-relative-relocs,--fatal-warnings" UPEX_HAVE_BFD_RELR)
        if(UPEX_HAVE_BFD_RELR)
            add_link_options("$<${upex_packed_genex}:-fuse-ld=bfd;-Wl,-z,pack-relative-relocs>")
        else()
            set(upex_packed_genex "")
        endif()
    endif()
endif()

# The compiler puts start-up code (the static initialisers of every source) and cold paths
# in sections of their own; kept apart, the initialisers that run before main share a few
# pages instead of touching a page in every part of the program. (GNU ld groups them by
# default; mold and lld do when told.)
check_linker_flag(CXX -Wl,-z,keep-text-section-prefix UPEX_HAVE_KEEP_TEXT_PREFIX)
if(UPEX_HAVE_KEEP_TEXT_PREFIX)
    if(upex_packed_genex AND NOT upex_start_order AND NOT UPEX_HAVE_LLD_RELR)
        add_link_options("$<$<NOT:${upex_packed_genex}>:-Wl,-z,keep-text-section-prefix>")
    else()
        add_link_options(-Wl,-z,keep-text-section-prefix)
    endif()
endif()

# One library per source folder. Sources are picked up by glob so that adding a class
# means adding its two files, nothing else.
#
# upex_library(<target> [SHARED|OBJECT] [RECURSE] [DEPS <libs>...] [PRIVATE_DEPS <libs>...]
#              [EXCLUDE <regex>...])
#
# RECURSE takes the sources of the sub-folders too: a folder split by concern (the engine's
# document) stays one library, since its concerns call each other.
#
# The libraries that the program and its drivers both use are SHARED, so that a process
# holds one platform state (application object, window registry, hooks, clock, profile)
# however many driver libraries it loads. OBJECT libraries are the parts of a shared one.
function(upex_library target)
    cmake_parse_arguments(ARG "SHARED;OBJECT;RECURSE" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
    if(ARG_RECURSE)
        set(glob GLOB_RECURSE)
    else()
        set(glob GLOB)
    endif()
    file(${glob} sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(${glob} headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX ${ex})
    endforeach()
    if(ARG_SHARED)
        set(kind SHARED)
    elseif(ARG_OBJECT)
        set(kind OBJECT)
    else()
        set(kind STATIC)
    endif()
    add_library(${target} ${kind} ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    if(ARG_DEPS)
        target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    endif()
    if(ARG_PRIVATE_DEPS)
        target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_DEPS})
    endif()
endfunction()

# The targets that the given ones link, directly or through the libraries they link.
function(upex_link_closure out)
    set(seen)
    set(todo ${ARGN})
    while(todo)
        list(POP_FRONT todo lib)
        if(lib MATCHES "^\\$<LINK_ONLY:(.*)>$")
            set(lib ${CMAKE_MATCH_1})
        endif()
        if(NOT TARGET ${lib} OR lib IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${lib})
        get_target_property(libs ${lib} INTERFACE_LINK_LIBRARIES)
        if(libs)
            list(APPEND todo ${libs})
        endif()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# One test executable per source folder, registered with CTest.
#
# upex_test(<target> DEPS <libs>... [RECURSE])
#
# RECURSE takes the tests of the sub-folders too (one program for several folders). The
# program links its DEPS, what they need, and the test helpers; its main starts only the
# libraries among those that have a start-up step (the platform with the program's
# resources, and the class registrations of core, framework, graph and media).
function(upex_test target)
    cmake_parse_arguments(ARG "RECURSE" "" "DEPS" ${ARGN})
    if(ARG_RECURSE)
        set(glob GLOB_RECURSE)
    else()
        set(glob GLOB)
    endif()
    file(${glob} sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${target} ${sources} ${PROJECT_SOURCE_DIR}/tests/common/TestMain.cpp)
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} upex_test_support GTest::gtest)
    upex_link_closure(linked ${ARG_DEPS})
    set(start)
    if(upex_platform IN_LIST linked)
        target_link_libraries(${target} PRIVATE upex_resources upex_test_richedit upex_test_print)
        list(APPEND start UPEX_TEST_START_PLATFORM=1)
    endif()
    foreach(lib IN ITEMS core framework graph media)
        if(upex_${lib} IN_LIST linked)
            string(TOUPPER ${lib} name)
            list(APPEND start UPEX_TEST_START_${name}=1)
        endif()
    endforeach()
    target_compile_definitions(${target} PRIVATE ${start}
        UPEX_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
        UPEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # A test's own code only drives the libraries, which keep the build type's optimisation;
    # optimising the test code itself doubled the compile time of the test programs, the
    # larger half of a build, for no gain in what the tests show. (The last -O given wins.)
    if(UPEX_SANITIZE OR UPEX_FUZZ)
        target_compile_options(${target} PRIVATE -O0)
    elseif(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|Lean)$")
        target_compile_options(${target} PRIVATE -O1)
    endif()
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/common/lsan.supp")
endfunction()

# Every library and program of the project, into <out> (called once every folder is
# configured).
function(upex_all_targets out)
    set(all)
    set(folders ${PROJECT_SOURCE_DIR})
    while(folders)
        list(POP_FRONT folders folder)
        get_directory_property(subfolders DIRECTORY ${folder} SUBDIRECTORIES)
        list(APPEND folders ${subfolders})
        get_directory_property(targets DIRECTORY ${folder} BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
                list(APPEND all ${target})
            endif()
        endforeach()
    endwhile()
    set(${out} ${all} PARENT_SCOPE)
endfunction()

# Writes upex-unity-sources.txt into the build folder: per target, the sources that may share
# a unity batch, whatever this compiler's options leave out of the batches here. The batches
# differ between builds (a source with options for one compiler only is compiled alone in that
# build), so scripts/check-unity-names.py checks every pair of these sources rather than the
# batches of one build.
function(upex_write_unity_sources)
    upex_all_targets(targets)
    set(lines)
    foreach(target IN LISTS targets)
        get_target_property(dir ${target} SOURCE_DIR)
        get_target_property(sources ${target} SOURCES)
        foreach(file IN LISTS sources)
            if(NOT file MATCHES "\\.(cpp|cxx|cc|c)$")
                continue()
            endif()
            # (A generated source does not exist before the build; the tools that make it
            # keep its names apart.)
            get_source_file_property(skip ${file} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
            get_source_file_property(generated ${file} TARGET_DIRECTORY ${target} GENERATED)
            if(skip OR generated)
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
            list(APPEND lines "${target} ${path}")
        endforeach()
    endforeach()
    list(JOIN lines "\n" text)
    file(WRITE ${CMAKE_BINARY_DIR}/upex-unity-sources.txt "${text}\n")
endfunction()

# The start-up order of each started file that has a list (see the packed relocations above),
# applied once every target is declared.
function(upex_apply_start_order)
    if(NOT upex_start_order)
        return()
    endif()
    file(GLOB lists CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/start-order/*.txt)
    foreach(list IN LISTS lists)
        get_filename_component(target ${list} NAME_WE)
        if(TARGET ${target})
            target_link_options(${target} PRIVATE "LINKER:--symbol-ordering-file=${list}"
                                "LINKER:--no-warn-symbol-ordering")
            set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${list})
        endif()
    endforeach()
endfunction()
