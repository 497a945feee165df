// Precompiled for the libraries and test programs with windows: Qt Core, Gui and Widgets.
#pragma once

#include "pch_core.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QWidget>
