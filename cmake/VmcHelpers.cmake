include(GoogleTest)

# vmc_add_test(<name> SOURCES <files...> LIBS <targets...> [LABEL <label>] [RUN_SERIAL])
# One GoogleTest executable. Each of its cases is a CTest test of its own, <name>.<Suite>.<Case>, so
# that a failure names its case; the cases are listed when ctest starts (PRE_TEST), in ctest's
# environment (the sanitizer options of scripts/test). LABEL and RUN_SERIAL go to every case. Every
# test binary runs in the test home (tests/support/common/TestHome.h).
function(vmc_add_test name)
    cmake_parse_arguments(ARG "RUN_SERIAL" "LABEL" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vmc_test_home GTest::gtest GTest::gmock GTest::gtest_main
                                          Threads::Threads)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    set(properties TIMEOUT 600)
    if(ARG_LABEL)
        list(APPEND properties LABELS ${ARG_LABEL})
    endif()
    if(ARG_RUN_SERIAL)
        list(APPEND properties RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ${properties})
endfunction()
