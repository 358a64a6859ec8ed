# What keeps a whole build and test run short on two cores (figures in README, "Build and test
# times"). Included by the top-level CMakeLists.txt after the sanitizer options.
#
# - lld links: GNU ld needs seconds for each test program with its debug information.
# - The sanitizer builds (ASan+UBSan, TSan) run at -O1 with line tables only: their suites run
#   several times faster than at -O0, and every report still names file and line. The fuzz
#   build keeps -O2 (executions per second) with line tables only.
# - Unity builds of the test programs (KARVO_UNITY_TESTS, which scripts/test sets): the files of
#   one test program compile as one, so gtest's and Qt's templates are made once per program.
# - Test programs and benchmarks keep line tables only (-g1) in the optimised builds: their
#   failures are read from their own messages, and full debug information of gtest and Qt
#   templates is most of what the compiler writes for them.
# - Precompiled headers (KARVO_PCH) for GoogleTest and Qt: the test programs and karvo_ui
#   spend most of their compile time parsing those. karvo_test_pch(TARGET [UI]) gives a
#   target the shared one (tests/CMakeLists.txt does it for every test program).

option(KARVO_FAST_LINKER "Link with lld where the compiler can use it" ON)
if(KARVO_FAST_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" KARVO_HAVE_LLD)
  if(KARVO_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

if(KARVO_SANITIZE OR KARVO_TSAN)
  add_compile_options(-O1 -g1 -fno-optimize-sibling-calls)
endif()
if(KARVO_FUZZ)
  add_compile_options(-g1)
endif()
option(KARVO_UNITY_TESTS "Compile the files of each test program as one" OFF)

# Compile options for test programs and benchmarks. The sanitizer builds compile the tests' own
# code at -O0 (the code under test stays at -O1): half the compile time, and no sanitizer check
# is lost (-O0 keeps every memory access that -O1 may drop).
set(KARVO_TEST_COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo>:-g1>)
if(KARVO_SANITIZE OR KARVO_TSAN)
  list(APPEND KARVO_TEST_COMPILE_OPTIONS -O0)
endif()

# ccache cannot reuse compiles that read a precompiled header (unless told to be sloppy), so a
# build through a compiler launcher keeps its cache instead; a plain build gets them.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(karvo_pch_default OFF)
else()
  set(karvo_pch_default ON)
endif()
option(KARVO_PCH "Precompiled headers for GoogleTest and Qt" ${karvo_pch_default})

set(KARVO_PCH_STD <algorithm> <array> <chrono> <cstdint> <cstring> <filesystem> <fstream> <functional>
    <map> <memory> <mutex> <optional> <sstream> <string> <thread> <vector>)
set(KARVO_PCH_GTEST <gtest/gtest.h> <gmock/gmock.h>)
# The Qt headers that the UI code and its tests include most (whole modules would make a header
# of several hundred MB that costs more to load than it saves).
set(KARVO_PCH_QT <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFont> <QFontMetrics> <QGridLayout>
    <QGroupBox> <QHBoxLayout> <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QMessageBox> <QMouseEvent>
    <QPainter> <QPointer> <QPushButton> <QScreen> <QSettings> <QString> <QTimer> <QVBoxLayout> <QWidget>)
# The Qt libraries karvo_ui uses: a header is only reused where the Qt definitions are the same.
set(KARVO_PCH_QT_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::DBus Qt6::Network Qt6::Svg)

# karvo_test_pch(TARGET [UI]): the precompiled GoogleTest (and, with UI, Qt) headers of the test
# programs, built once and shared by every test program.
function(karvo_test_pch target)
  cmake_parse_arguments(P "UI" "" "" ${ARGN})
  if(P_UI)
    # Headers that name things after Qt's keyword macros (glib's "signals") cannot follow Qt:
    # their files are compiled on their own, without the header and outside a unity build.
    get_target_property(sources ${target} SOURCES)
    foreach(src IN LISTS sources)
      get_filename_component(path ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      if(EXISTS ${path})
        file(STRINGS ${path} clashing REGEX "#include <(umockdev|glib|gio/|dbus/)")
        if(clashing)
          set_source_files_properties(${src} PROPERTIES SKIP_PRECOMPILE_HEADERS ON
                                      SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endif()
    endforeach()
  endif()
  if(NOT KARVO_PCH)
    return()
  endif()
  if(P_UI)
    set(holder karvo_pch_test_ui)
  else()
    set(holder karvo_pch_test)
  endif()
  if(NOT TARGET ${holder})
    set(source ${CMAKE_BINARY_DIR}/generated/${holder}.cpp)
    # Written only when it differs, so a new configure does not make the header anew.
    file(CONFIGURE OUTPUT ${source} CONTENT "// The compile that makes the shared precompiled header.\n")
    add_library(${holder} OBJECT ${source})
    target_compile_options(${holder} PRIVATE ${KARVO_TEST_COMPILE_OPTIONS})
    target_link_libraries(${holder} PRIVATE GTest::gmock GTest::gtest)
    set(headers ${KARVO_PCH_STD} ${KARVO_PCH_GTEST})
    if(P_UI)
      target_link_libraries(${holder} PRIVATE ${KARVO_PCH_QT_LIBS})
      list(APPEND headers ${KARVO_PCH_QT})
    endif()
    target_precompile_headers(${holder} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()

# karvo_ui: most of its files include Qt Widgets. Called once the top level has made it.
function(karvo_ui_pch)
  if(KARVO_PCH AND TARGET karvo_ui)
    target_precompile_headers(karvo_ui PRIVATE ${KARVO_PCH_STD} ${KARVO_PCH_QT})
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL karvo_ui_pch)
