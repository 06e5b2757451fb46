#pragma once
// Lays out the HTML manual as an A4 PDF. Needs a QGuiApplication (fonts); GUI thread.

#include <string>

// Returns false (with the reason in `error`) when the page cannot be read or the
// PDF cannot be written.
bool writeManual(const std::string& htmlPath, const std::string& pdfPath, std::string& error);
