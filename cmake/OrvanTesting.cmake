# orvan_add_test_program(NAME name SOURCES ... [LIBS ...])
# Builds a QtTest program into the test folder, told where the program, the sources and the
# test programs lie.
function(orvan_add_test_program)
    cmake_parse_arguments(P "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${P_NAME} ${P_SOURCES})
    target_link_libraries(${P_NAME} PRIVATE Qt5::Test orvantesttiming ${P_LIBS})
    set_target_properties(${P_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVAN_TEST_BIN_DIR})
    target_compile_definitions(${P_NAME} PRIVATE
        ORVAN_PROGRAM_DIR="${ORVAN_PROGRAM_DIR}"
        ORVAN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        ORVAN_TEST_BIN_DIR="${ORVAN_TEST_BIN_DIR}")
endfunction()

# orvan_add_test(NAME name SOURCES ... [LIBS ...] [GUI] [WEBENGINE] [TIMEOUT s] [ENVIRONMENT VAR=value ...])
# Builds a QtTest program into the test folder and registers it with CTest.
function(orvan_add_test)
    cmake_parse_arguments(T "GUI;WEBENGINE" "NAME;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    orvan_add_test_program(NAME ${T_NAME} SOURCES ${T_SOURCES} LIBS ${T_LIBS})
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set(env ${T_ENVIRONMENT})
    if(T_GUI OR T_WEBENGINE)
        list(APPEND env QT_QPA_PLATFORM=offscreen)
    endif()
    if(T_WEBENGINE)
        list(APPEND env QT_QUICK_BACKEND=software QTWEBENGINE_DISABLE_SANDBOX=1 "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --no-sandbox")
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
endfunction()

# orvan_add_screenshot_test(NAME name SOURCES ... [LIBS ...] [DEPENDS ...] [TIMEOUT s] [GERMAN]
#                           [LANGUAGES language ...])
# A test a person looks at: it runs on a real X server and keeps its pictures in the build tree.
# It is registered as NAME, and with GERMAN also as NAME_de started with
# ORVAN_SCREENSHOT_LANGUAGE=de; with LANGUAGES, as NAME_<language> for each language instead.
function(orvan_add_screenshot_test)
    cmake_parse_arguments(S "GERMAN" "NAME;TIMEOUT" "SOURCES;LIBS;DEPENDS;LANGUAGES" ${ARGN})
    orvan_add_test_program(NAME ${S_NAME} SOURCES ${S_SOURCES} LIBS orvanscreenshottesting ${S_LIBS})
    target_compile_definitions(${S_NAME} PRIVATE ORVAN_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts")
    if(S_DEPENDS)
        add_dependencies(${S_NAME} ${S_DEPENDS})
    endif()
    find_program(ORVAN_XVFB_RUN xvfb-run)
    set(xvfb_run ${ORVAN_XVFB_RUN})
    if(NOT ORVAN_XVFB_RUN)
        set(xvfb_run xvfb-run) # missing: the test fails and says so; tools/install-packages brings it
    endif()
    if(NOT S_TIMEOUT)
        set(S_TIMEOUT 120)
    endif()
    set(command ${xvfb_run} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:${S_NAME}>)
    if(S_LANGUAGES)
        foreach(language ${S_LANGUAGES})
            add_test(NAME ${S_NAME}_${language} COMMAND ${command})
            set_tests_properties(${S_NAME}_${language} PROPERTIES TIMEOUT ${S_TIMEOUT}
                                 ENVIRONMENT "QT_QPA_PLATFORM=xcb;ORVAN_SCREENSHOT_LANGUAGE=${language}")
        endforeach()
    else()
        add_test(NAME ${S_NAME} COMMAND ${command})
        set_tests_properties(${S_NAME} PROPERTIES TIMEOUT ${S_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=xcb")
        if(S_GERMAN)
            add_test(NAME ${S_NAME}_de COMMAND ${command})
            set_tests_properties(${S_NAME}_de PROPERTIES TIMEOUT ${S_TIMEOUT}
                                 ENVIRONMENT "QT_QPA_PLATFORM=xcb;ORVAN_SCREENSHOT_LANGUAGE=de")
        endif()
    endif()
endfunction()

# orvan_add_fuzz_target(NAME name SOURCES ... LIBS ... CORPUS dir...)
# The sources define LLVMFuzzerTestOneInput. With ORVAN_FUZZ it is a libFuzzer program;
# otherwise it replays its seed corpus, and CTest runs that replay on every build. The first
# corpus folder is the checked-in one that takes regression cases; further folders (made by
# the build) are read as seeds too.
function(orvan_add_fuzz_target)
    cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS;CORPUS" ${ARGN})
    add_executable(${F_NAME} ${F_SOURCES})
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    target_include_directories(${F_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/fuzz)
    set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    if(ORVAN_FUZZ)
        target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
        # Only run the seeds: given folders alone, libFuzzer would mutate and write into them.
        set(replay_options -runs=0)
    else()
        target_sources(${F_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/fuzz/ReplayMain.cpp)
        set(replay_options)
    endif()
    add_test(NAME ${F_NAME}_replay COMMAND ${F_NAME} ${replay_options} ${F_CORPUS})
    set_tests_properties(${F_NAME}_replay PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(ORVAN_FUZZ)
        # A few seconds of real fuzzing in every suite built with clang. New inputs go to a folder
        # of the build (libFuzzer writes into the first folder only), findings beside it.
        set(work ${CMAKE_BINARY_DIR}/fuzz/suite-work/${F_NAME})
        file(MAKE_DIRECTORY ${work}/corpus ${work}/artifacts)
        add_test(NAME ${F_NAME}_fuzz COMMAND ${F_NAME} -max_total_time=5 -artifact_prefix=${work}/artifacts/
                 ${work}/corpus ${F_CORPUS})
        set_tests_properties(${F_NAME}_fuzz PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
    string(REPLACE ";" "|" corpus_list "${F_CORPUS}")
    set_property(GLOBAL APPEND PROPERTY ORVAN_FUZZ_TARGETS "${F_NAME}=${corpus_list}")
endfunction()
