#pragma once
// One QApplication for all window tests of this program.

#include <QApplication>

QApplication &testApp();
