# Precompiled headers: the standard, Qt and test framework headers nearly every
# source of a target includes, compiled once per target instead of once per source.
# Off by default: on a loaded machine the time saved in the compiler went to the
# system loading the large precompiled files. -DORVIK_PCH=ON turns them on.
option(ORVIK_PCH "Build with precompiled headers" OFF)

set(ORVIK_PCH_CORE
  <algorithm> <functional> <map> <memory> <string> <vector>
  <QByteArray> <QDir> <QFileInfo> <QHash> <QString> <QStringList> <QTemporaryDir>)
set(ORVIK_PCH_WIDGETS ${ORVIK_PCH_CORE}
  <QAction> <QApplication> <QFile> <QObject> <QTimer> <QCheckBox> <QComboBox> <QDialog> <QGroupBox> <QHBoxLayout> <QHeaderView> <QImage>
  <QKeyEvent> <QLabel> <QLineEdit> <QListWidget> <QMainWindow> <QMdiArea> <QMdiSubWindow> <QMenu> <QPainter>
  <QPushButton> <QRadioButton> <QSpinBox> <QTabWidget> <QTableView> <QToolButton> <QTreeWidget> <QVBoxLayout>
  <QWidget>)

# orvik_pch(target CORE|WIDGETS [TEST] [QTEST])
function(orvik_pch target kind)
  if(NOT ORVIK_PCH)
    return()
  endif()
  cmake_parse_arguments(P "TEST;QTEST" "" "" ${ARGN})
  set(headers ${ORVIK_PCH_${kind}})
  if(P_TEST)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  if(P_QTEST)
    list(APPEND headers <QTest>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
