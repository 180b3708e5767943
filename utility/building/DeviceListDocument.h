#pragma once
// A device list ("VELMOR-LIST.csv") kept line by line for editing: the heading, lines that name no
// console, columns after the address, the line ends and the code page stay as the file had them;
// only the lines of consoles that were edited or added are written anew.

#include <QByteArray>
#include <QString>

#include <vector>

namespace zep {

class DeviceListDocument {
public:
    struct Console {
        QString site;
        QString room;
        QString address; // "host[:port]"
        bool operator==(const Console&) const = default;
    };

    // The consoles of a list's bytes (common/DeviceList.h reads them the same way).
    static DeviceListDocument FromBytes(const QByteArray& bytes);
    // A new list: the heading "site,room,address", no consoles.
    static DeviceListDocument Empty();

    int Count() const { return static_cast<int>(consoles_.size()); }
    const Console& At(int index) const { return consoles_[static_cast<size_t>(index)].console; }
    void Set(int index, const Console& console);
    void Add(const Console& console);
    void Remove(int index);
    bool Edited() const { return edited_; }
    void MarkSaved() { edited_ = false; }

    // The list as a file: unchanged lines byte for byte; changed ones in the file's code page (UTF-8
    // for a new list or a UTF-8 file; the whole file turns to UTF-8 when a changed line holds a
    // character the old code page lacks, so nothing is lost).
    QByteArray ToBytes() const;

    // A text fit for a field: no comma or line break, which would split the line.
    static bool FitsAField(const QString& text);

private:
    struct Line {
        QByteArray bytes;   // as read, without its line end
        int console = -1;   // index into consoles_, or -1 for a line that names none
    };
    struct Entry {
        Console console;
        size_t line = 0;       // index into lines_
        QStringList fields;    // every field of the line, for the columns after the address
        bool changed = false;
    };
    QString LineText(const Entry& entry) const;

    std::vector<Line> lines_;
    std::vector<Entry> consoles_;
    QByteArray lineEnd_ = "\r\n";
    bool endsWithLineEnd_ = true;
    bool legacyCodePage_ = false; // the file is not UTF-8: changed lines go back in its code page
    bool edited_ = false;
};

} // namespace zep
