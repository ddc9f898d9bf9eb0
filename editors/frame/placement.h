// Where an editor's MDI child stands, kept in the job's .ini under the
// editor's class name (Left, Top, Width, Height).
#pragma once

#include <QString>

#include <string>

class QWidget;

namespace common { class IniDocument; }

namespace editors {

// Puts the child where the section says; nothing without a usable size.
void ApplyChildGeometry(const common::IniDocument& ini, const std::string& section, QWidget* child);
// Writes the child's normal geometry (also when it is maximised or minimised).
void PutChildGeometry(common::IniDocument& ini, const std::string& section, const QWidget* child);

// The same, loading and saving the file: nothing when it or the section is missing.
void RestoreChildGeometry(const QString& iniFile, const std::string& section, QWidget* child);
void SaveChildGeometry(const QString& iniFile, const std::string& section, const QWidget* child);

}  // namespace editors
