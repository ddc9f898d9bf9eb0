# Precompiled headers: the standard, Qt and test framework headers nearly every
# source includes, compiled once for the whole build instead of once per unit.
# A target does not compile its own: it takes the one of its kind (orvik_pch
# below) from a small target that only builds that header, so the product's
# targets share four (core or widget headers, with or without hidden symbols)
# and the test programs three, and every unit of theirs skips parsing the Qt and
# GoogleTest headers (a quarter of a unit's time, product and tests alike).
# -DORVIK_PCH=OFF compiles every unit from its headers.
option(ORVIK_PCH "Build with precompiled headers" ON)

set(ORVIK_PCH_CORE
  <algorithm> <array> <cstdint> <cstdio> <cstring> <functional> <map> <memory> <optional> <set> <string>
  <string_view> <unordered_map> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QHash> <QObject> <QPointer>
  <QProcess> <QRegularExpression> <QString> <QStringList> <QTemporaryDir> <QTimer>)
set(ORVIK_PCH_WIDGETS ${ORVIK_PCH_CORE}
  <QAbstractButton> <QAbstractItemView> <QAccessible> <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog>
  <QEvent> <QFontMetrics> <QFormLayout> <QGridLayout> <QGroupBox> <QHBoxLayout> <QHeaderView> <QImage> <QKeyEvent>
  <QLabel> <QLineEdit> <QListWidget> <QMainWindow> <QMdiArea> <QMdiSubWindow> <QMenu> <QMessageBox> <QMouseEvent>
  <QPainter> <QPixmap> <QPushButton> <QRadioButton> <QScreen> <QScrollArea> <QScrollBar> <QSpinBox> <QStyle>
  <QTabBar> <QTabWidget> <QTableView> <QToolBar> <QToolButton> <QTreeWidget> <QVBoxLayout> <QWidget>)
# Nothing of a test program's own includes GoogleTest's or Qt Test's headers
# before these.
set(ORVIK_PCH_TEST_CORE ${ORVIK_PCH_CORE} <gtest/gtest.h>)
set(ORVIK_PCH_TEST_WIDGETS ${ORVIK_PCH_WIDGETS} <gtest/gtest.h>)
set(ORVIK_PCH_TEST_QTEST ${ORVIK_PCH_WIDGETS} <gtest/gtest.h> <QTest>)

# The libraries whose headers (include folders and the macros their headers
# test) a header of the kind needs.
set(ORVIK_PCH_LIBS_CORE Qt6::Core)
set(ORVIK_PCH_LIBS_WIDGETS Qt6::Widgets)
set(ORVIK_PCH_LIBS_TEST_CORE Qt6::Core GTest::gtest)
set(ORVIK_PCH_LIBS_TEST_WIDGETS Qt6::Widgets GTest::gtest)
set(ORVIK_PCH_LIBS_TEST_QTEST Qt6::Widgets Qt6::Test GTest::gtest)

# orvik_pch(target CORE|WIDGETS [TEST] [QTEST]): the target's units start from
# the shared precompiled header of its kind (a test program's own code takes
# the test kinds, compiled with the flags of the tests' code).
function(orvik_pch target kind)
  if(NOT ORVIK_PCH)
    return()
  endif()
  cmake_parse_arguments(P "TEST;QTEST" "" "" ${ARGN})
  if(P_QTEST)
    set(kind TEST_QTEST)
  elseif(P_TEST)
    set(kind TEST_${kind})
  endif()
  if(P_TEST)
    # The Qt Test macros that name the program's own folders differ from folder
    # to folder, and a precompiled header serves only units whose macros it
    # saw the same; no test uses them (they serve Qt Test's own main and data
    # lookup), so they are left undefined.
    target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
  endif()
  # The header is chosen once the target's properties are all set (its
  # symbol visibility is often set after this call).
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _orvik_pch_share [[${target}]] [[${kind}]])")
endfunction()

# The shared header of the kind with the target's symbol visibility: a header
# parsed under another visibility would give the target's inline functions
# and templates that visibility.
function(_orvik_pch_share target kind)
  get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
  get_target_property(inlines ${target} VISIBILITY_INLINES_HIDDEN)
  set(host orvik_pch_${kind})
  if(visibility)
    string(APPEND host _${visibility})
  endif()
  if(inlines)
    string(APPEND host _inlines_hidden)
  endif()
  string(TOLOWER ${host} host)
  if(NOT TARGET ${host})
    set(source ${CMAKE_BINARY_DIR}/CMakeFiles/${host}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The unit that builds the shared precompiled header.\n")
    add_library(${host} OBJECT ${source})
    target_link_libraries(${host} PRIVATE ${ORVIK_PCH_LIBS_${kind}})
    set_target_properties(${host} PROPERTIES AUTOMOC OFF AUTORCC OFF)
    if(visibility)
      set_target_properties(${host} PROPERTIES CXX_VISIBILITY_PRESET ${visibility})
    endif()
    if(inlines)
      set_target_properties(${host} PROPERTIES VISIBILITY_INLINES_HIDDEN ON)
    endif()
    if(kind MATCHES "^TEST_")
      # The tests' own code is compiled for a quick build (cmake/OrvikTest.cmake).
      target_compile_options(${host} PRIVATE $<$<CONFIG:RelWithDebInfo>:-Og> $<$<CONFIG:RelWithDebInfo>:-g0>
                                             -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
    endif()
    target_precompile_headers(${host} PRIVATE ${ORVIK_PCH_${kind}})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()
