/*
 * Sets the process-wide high-DPI rounding policy and pins number formatting to the C locale.
 */
#include "app/program_setup.h"

#include <QGuiApplication>
#include <QLocale>
#include <clocale>

void SetHighDpiPolicy() {
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

void KeepCNumbers() {
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());
}
