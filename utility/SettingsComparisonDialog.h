#pragma once
// What differs between the console's settings and a configuration file's, named as the pages name
// them: shown before an import writes anything, and on its own by "Compare…".

#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

namespace zep {

struct SettingDifference {
    QString page;    // the tab that shows it, in the current language
    QString setting; // its label there (the element's label added for arrays), or its name
    QString name;    // the setting's name as zep-cli knows it ("sound.mic1.volume")
    QString console; // the value on the console ...
    QString file;    // ... and in the file
};

// Every named setting whose value differs, in page order; both images are whole settings images.
std::vector<SettingDifference> DescribeDifferences(const uint8_t* console, const uint8_t* file);

// The table of differences. As the import's question it has "Import" and "Cancel" (accepted:
// import); as a plain comparison it has "Close".
class SettingsComparisonDialog : public QDialog {
    Q_OBJECT
public:
    enum class Purpose { ImportQuestion, Comparison };
    SettingsComparisonDialog(const std::vector<SettingDifference>& differences, const QString& fileName,
                              Purpose purpose, QWidget* parent = nullptr);
};

} // namespace zep
