# Unity builds of our own. CMake's unity sources include each source by its
# absolute path, so that a tree in another folder (a clone, a worktree)
# hashes differently and finds nothing in the compiler cache; ours include
# them relative to the tree's root, which every target has on its include
# path. ylib_unity_build(<target>) marks a target; ylib_write_unity_sources()
# writes the sources of every marked target once all folders added theirs.
set(YLIB_UNITY_BATCH_SIZE 16)
function(ylib_unity_build target)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY YLIB_UNITY_TARGETS ${target})
endfunction()

# Sources that CMake's unity build would leave alone stay out of ours too:
# another language, generated or outside the tree, or with compile settings
# of their own.
function(ylib_unity_candidate target source result)
    set(${result} FALSE PARENT_SCOPE)
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR source MATCHES "^\\$<")
        return()
    endif()
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${source}" NORMALIZE inTree)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${source}" NORMALIZE inBuild)
    if(NOT inTree OR inBuild)
        return()
    endif()
    foreach(property GENERATED HEADER_FILE_ONLY SKIP_UNITY_BUILD_INCLUSION COMPILE_OPTIONS COMPILE_DEFINITIONS
                     COMPILE_FLAGS INCLUDE_DIRECTORIES)
        get_source_file_property(value "${source}" TARGET_DIRECTORY ${target} ${property})
        if(value AND NOT value STREQUAL "NOTFOUND")
            return()
        endif()
    endforeach()
    set(${result} TRUE PARENT_SCOPE)
endfunction()

function(ylib_write_unity_sources)
    get_property(targets GLOBAL PROPERTY YLIB_UNITY_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(sources ${target} SOURCES)
        get_target_property(sourceDir ${target} SOURCE_DIR)
        get_target_property(binaryDir ${target} BINARY_DIR)
        set(kept)
        set(batch)
        set(count 0)
        set(index 0)
        foreach(source IN LISTS sources)
            set(path "${source}")
            if(NOT path MATCHES "^\\$<")
                cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${sourceDir}" NORMALIZE)
            endif()
            ylib_unity_candidate(${target} "${path}" candidate)
            if(NOT candidate)
                list(APPEND kept "${source}")
                continue()
            endif()
            cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${PROJECT_SOURCE_DIR}")
            string(APPEND batch "#include \"${path}\"\n")
            math(EXPR count "${count} + 1")
            if(count EQUAL YLIB_UNITY_BATCH_SIZE)
                set(file "${binaryDir}/unity/${target}/unity_${index}.cpp")
                file(CONFIGURE OUTPUT "${file}" CONTENT "${batch}" @ONLY)
                list(APPEND kept "${file}")
                set(batch)
                set(count 0)
                math(EXPR index "${index} + 1")
            endif()
        endforeach()
        if(count GREATER 0)
            set(file "${binaryDir}/unity/${target}/unity_${index}.cpp")
            file(CONFIGURE OUTPUT "${file}" CONTENT "${batch}" @ONLY)
            list(APPEND kept "${file}")
        endif()
        set_property(TARGET ${target} PROPERTY SOURCES ${kept})
    endforeach()
endfunction()

# ylib_library(<name> SOURCES ... [DEPENDS ...])
# One static library per folder; includes are rooted at the repository.
function(ylib_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    if(NOT ARG_SOURCES)
        # A folder whose code is all in headers so far.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
        return()
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    ylib_unity_build(${name})
endfunction()

# A test source starts threads when it names one of these; such sources go to
# a binary of their own with the label "threads", which the ThreadSanitizer
# stage builds and runs.
set(YLIB_THREAD_PATTERN "std::thread|std::jthread|std::async|YThread[ (<:]|pthread_create|YForeignLockHolder|YAudioThread|YTestClipboardManager")

# A GUI or thread test that hangs fails after this many seconds, with its
# name, instead of holding the run up.
set(YLIB_HANG_TIMEOUT 120)

# Thread-test suites that drive a host's audio thread at its real pace (a
# gtest filter).
set(YLIB_PACED_SUITES
    "YPluginStateThreadTests.*:CustomPluginStateThreadTests.*:YMultibandThreadTests.*:YVST3LinearPhaseLoadThreadTests.*")

# How the test binaries' own code is optimised. -O1 builds much faster than
# the release flags. Under a sanitizer -O0 compiles a test source 2.4 times
# faster (ASan+UBSan, GCC 12: 25 s against 61 s for the kernels' tests) and
# loses little run time: the code under test is the libraries', at -O1.
if(YLIB_SANITIZE OR YLIB_TSAN)
    set(YLIB_TEST_OPTIMIZE -O0 CACHE STRING "Optimisation of the test binaries' own code")
else()
    set(YLIB_TEST_OPTIMIZE -O1 CACHE STRING "Optimisation of the test binaries' own code")
endif()

function(ylib_test_binary name)
    cmake_parse_arguments(ARG "DISPLAY" "" "SOURCES;DEPENDS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_DISPLAY)
        # Each test process gets an X server of its own (Xvfb), started with
        # the options of YLIB_XVFB_OPTIONS when the caller sets them.
        set(emulator ${PROJECT_SOURCE_DIR}/testing/xvfb-run-test ${YLIB_XVFB_OPTIONS})
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${emulator}")
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} ylib_testing GTest::gtest GTest::gtest_main pthread)
    # Tests on an X server get the X11 test host.
    if(ARG_DISPLAY)
        target_link_libraries(${name} PRIVATE ylib_testing_gui)
    endif()
    set(timeout)
    if(ARG_DISPLAY OR "threads" IN_LIST ARG_LABELS)
        set(timeout TIMEOUT ${YLIB_HANG_TIMEOUT})
    endif()
    # Tests check behaviour, not speed: they build at YLIB_TEST_OPTIMIZE (the
    # libraries and kernels keep their own flags).
    target_compile_options(${name} PRIVATE ${YLIB_TEST_OPTIMIZE})
    ylib_unity_build(${name})
    if("threads" IN_LIST ARG_LABELS)
        # The paced suites run alone: they count what a host's audio thread,
        # kept to real time, hears while loads run on another thread, and a
        # machine busy with other tests would count the scheduler instead.
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "-${YLIB_PACED_SUITES}"
                             PROPERTIES ${timeout} LABELS "${ARG_LABELS}")
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "${YLIB_PACED_SUITES}"
                             PROPERTIES ${timeout} LABELS "${ARG_LABELS}" RUN_SERIAL TRUE)
        set_property(GLOBAL APPEND PROPERTY YLIB_THREAD_TEST_TARGETS ${name})
    else()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${timeout} LABELS "${ARG_LABELS}")
    endif()
endfunction()

# ylib_tests(<name> SOURCES ... [DEPENDS ...] [ONE_BINARY] [DISPLAY])
# One GoogleTest binary per folder; each test case becomes a CTest test. The
# sources that start threads form <name without _tests>_thread_tests, labelled
# "threads"; with ONE_BINARY they stay in <name>, labelled "threads" if any does.
# With DISPLAY every test runs on an X server of its own.
function(ylib_tests name)
    if(NOT YLIB_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "ONE_BINARY;DISPLAY" "" "SOURCES;DEPENDS" ${ARGN})
    set(display)
    if(ARG_DISPLAY)
        set(display DISPLAY)
    endif()
    set(plain)
    set(threaded)
    foreach(source IN LISTS ARG_SOURCES)
        file(STRINGS ${source} hits REGEX "${YLIB_THREAD_PATTERN}")
        if(hits)
            list(APPEND threaded ${source})
        else()
            list(APPEND plain ${source})
        endif()
    endforeach()
    if(ARG_ONE_BINARY)
        set(labels)
        if(threaded)
            set(labels threads)
        endif()
        ylib_test_binary(${name} SOURCES ${ARG_SOURCES} DEPENDS ${ARG_DEPENDS} LABELS ${labels} ${display})
        return()
    endif()
    if(plain)
        ylib_test_binary(${name} SOURCES ${plain} DEPENDS ${ARG_DEPENDS} ${display})
    endif()
    if(threaded)
        string(REGEX REPLACE "_tests$" "_thread_tests" threadName ${name})
        ylib_test_binary(${threadName} SOURCES ${threaded} DEPENDS ${ARG_DEPENDS} LABELS threads ${display})
    endif()
endfunction()

# ylib_thread_tests: builds every binary labelled "threads" (the sanitizer
# stage for threads builds only these). Call once, after every folder.
function(ylib_add_thread_tests_target)
    get_property(targets GLOBAL PROPERTY YLIB_THREAD_TEST_TARGETS)
    if(targets)
        add_custom_target(ylib_thread_tests DEPENDS ${targets})
    endif()
endfunction()
