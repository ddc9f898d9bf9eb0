// readermem's "windows" case (see windowscase.cpp).
#pragma once

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

namespace windowscase {

// The program's application on the offscreen screen, its editors registered.
std::unique_ptr<QApplication> MakeApplication();
// The job in dir (data: the program's data folder); files gets the job, its
// parameter file and dir.
bool MakeJob(const std::string &dir, const std::string &dataDir, std::vector<std::string> &files);
// The windows held through the saves, the exchange and the range delete; 0
// when every step went through.
int Run(const std::vector<std::string> &files);

} // namespace windowscase
