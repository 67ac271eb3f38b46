#pragma once

#include "DocumentReport.h"

#include <ostream>
#include <string>

// `info` output: lines for people (Chinese) and one JSON object for machines.
void PrintReportText(const std::string& file, const DocumentReport& report, std::ostream& out);
void PrintReportJson(const std::string& file, const DocumentReport& report, std::ostream& out);
