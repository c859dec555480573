# Build speed: the sanitizer build of test.sh compiles and links every layer
# and a dozen test programs, so headers are parsed once per group of targets
# and debug info is kept to what a stack trace needs.

option(TARVO_PCH "Precompile the common system, Qt and GoogleTest headers" ON)
option(TARVO_FAST_LINK "Link with lld or gold when the compiler can" ON)

# A sanitizer report needs file:line for every frame, inlined ones included;
# line tables give that (-g1) at a fraction of full debug info's size, which
# is most of what the compiler writes and the linker reads in this build.
if(TARVO_SANITIZE)
  foreach(config RELWITHDEBINFO RELEASE MINSIZEREL)
    string(REGEX REPLACE "(^| )-g[0-9]*( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_${config}
           "${CMAKE_CXX_FLAGS_${config}}")
  endforeach()
endif()

if(TARVO_FAST_LINK)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" TARVO_HAVE_LLD)
  if(TARVO_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  else()
    check_linker_flag(CXX "-fuse-ld=gold" TARVO_HAVE_GOLD)
    if(TARVO_HAVE_GOLD)
      add_link_options(-fuse-ld=gold)
    endif()
  endif()
endif()

set(TARVO_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio>
  <cstdlib> <cstring> <exception> <filesystem> <fstream> <functional> <limits>
  <map> <memory> <mutex> <optional> <sstream> <stdexcept> <string>
  <string_view> <utility> <vector>)
set(TARVO_PCH_QT
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFileDialog>
  <QGridLayout> <QGroupBox> <QHBoxLayout> <QImage> <QKeyEvent> <QLabel>
  <QLineEdit> <QMenu> <QMouseEvent> <QPainter> <QPushButton> <QRadioButton>
  <QSettings> <QStackedWidget> <QTabWidget> <QTimer> <QToolButton> <QUrl>
  <QVBoxLayout> <QWidget>)

# Build-speed settings of one target of a group (see tarvo_pch): under the
# sanitizers the window layers build at -O1, which keeps every check and
# stack trace and compiles faster than -O2; the computing layers stay at -O2.
function(tarvo_build_speed target group)
  if(TARVO_SANITIZE AND group STREQUAL "qt")
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1>)
  endif()
  tarvo_pch(${target} ${group})
endfunction()

# Build-speed settings of a test program's own code. The layers under test
# keep both sanitizers at their optimisation; the test code is glue around
# them, and UndefinedBehaviorSanitizer's checks plus optimising its large
# assertion-heavy bodies cost two thirds of its compile time, so it builds
# unoptimised with AddressSanitizer alone. `pch` names the header group to
# reuse (empty for none).
function(tarvo_test_speed target pch)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0>)
  if(TARVO_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
  if(pch)
    tarvo_pch(${target} ${pch})
  endif()
endfunction()

# One precompiled header per group of targets with the same compile flags and
# definitions (GCC refuses, and -Winvalid-pch reports, a header made with
# others): the first target of a group makes it, the rest reuse it. Groups:
# "core" (plain C++ layers), "qt" (window layers, whose sources include Qt
# before anything else anyway), "test" (test programs).
function(tarvo_pch target group)
  if(NOT TARVO_PCH)
    return()
  endif()
  get_property(owner GLOBAL PROPERTY TARVO_PCH_OWNER_${group})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
    return()
  endif()
  set_property(GLOBAL PROPERTY TARVO_PCH_OWNER_${group} ${target})
  if(group STREQUAL "core")
    target_precompile_headers(${target} PRIVATE ${TARVO_PCH_STD})
  elseif(group STREQUAL "qt")
    target_precompile_headers(${target} PRIVATE ${TARVO_PCH_STD} ${TARVO_PCH_QT})
  else()
    # Qt too: most test programs drive windows, and parsing Qt's widget
    # headers was most of each such test file's compile time.
    target_precompile_headers(${target} PRIVATE
      <gtest/gtest.h> <iostream> <random> <thread> <unistd.h> ${TARVO_PCH_STD}
      ${TARVO_PCH_QT} <QMainWindow> <QPlainTextEdit> <QProcess> <QStatusBar>
      <QTableWidget> <QListWidget>)
  endif()
endfunction()

