/*
 * Reads a device list's bytes into lines and consoles, lets the consoles be edited in memory and
 * writes the bytes back. FromBytes records the line-end style, whether the last line had an end
 * and whether the bytes fail to be UTF-8, then splits them into lines and asks ParseDeviceList
 * which lines name consoles. Each Line refers to its Entry by index in consoles_ and each Entry to
 * its line by index in lines_; Add and Remove keep both links in step. ToBytes rewrites only the
 * entries marked changed and turns the whole file to UTF-8 when a changed line does not fit the
 * old code page.
 */
#include "utility/building/DeviceListDocument.h"

#include "common/DeviceList.h"
#include "common/TextConversion.h"

#include <QStringList>

namespace zep {

DeviceListDocument DeviceListDocument::FromBytes(const QByteArray& bytes) {
    DeviceListDocument document;
    // CRLF wins as soon as one CRLF appears, so "a\nb\r\n" is written back with CRLF throughout;
    // an empty input also gets CRLF.
    document.lineEnd_ = bytes.contains("\r\n") || bytes.isEmpty() ? QByteArray("\r\n") : QByteArray("\n");
    // An empty input counts as ending with a line end, so a new list gets one after its heading.
    document.endsWithLineEnd_ = bytes.isEmpty() || bytes.endsWith('\n');
    document.legacyCodePage_ = !IsValidUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    QList<QByteArray> lines = bytes.split('\n');
    // Splitting "a\nb\n" yields "a", "b" and an empty piece; dropping that piece keeps it from
    // becoming a blank line. For empty bytes it drops the only piece, which leaves lines_ empty.
    if (document.endsWithLineEnd_ && !lines.isEmpty()) lines.removeLast();
    for (QByteArray& line : lines) {
        // The stored bytes hold no line end; ToBytes adds lineEnd_ again.
        if (line.endsWith('\r')) line.chop(1);
        document.lines_.push_back({line, -1});
    }
    // Only empty input reaches this point with no lines, so such a document still has a heading.
    if (document.lines_.empty()) document.lines_.push_back({"site,room,address", -1});
    // Which lines name a console is the common reader's decision, so the utility and zep-cli agree.
    for (const DeviceListEntry& entry :
         ParseDeviceList(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
        // entry.line counts from 1 and lines_ from 0.
        const size_t line = entry.line - 1;
        // The line's own text is split at commas so LineText can keep every field after the third.
        // The entry starts unchanged, so ToBytes writes its original bytes.
        Entry console{{QString::fromStdString(entry.site), QString::fromStdString(entry.room),
                       QString::fromStdString(entry.address)},
                      line,
                      QString::fromStdU16String(FromAnsi(document.lines_[line].bytes.toStdString())).split(u','),
                      false};
        // The index is taken before push_back, so it equals the entry's position in consoles_.
        document.lines_[line].console = static_cast<int>(document.consoles_.size());
        document.consoles_.push_back(std::move(console));
    }
    return document;
}

// Goes through FromBytes, so a new list gets CRLF, a final line end and UTF-8, since the ASCII
// heading is valid UTF-8.
DeviceListDocument DeviceListDocument::Empty() { return FromBytes(QByteArray("site,room,address\r\n")); }

bool DeviceListDocument::FitsAField(const QString& text) {
    return !text.contains(u',') && !text.contains(u'\n') && !text.contains(u'\r');
}

void DeviceListDocument::Set(int index, const Console& console) {
    Entry& entry = consoles_[static_cast<size_t>(index)];
    // An identical console changes nothing, so Edited stays false and the line keeps its bytes.
    if (entry.console == console) return;
    entry.console = console;
    entry.changed = true;
    edited_ = true;
}

void DeviceListDocument::Add(const Console& console) {
    // The new console takes the next line at the end of the file. Its bytes are empty and it is
    // marked changed, so ToBytes writes it from LineText.
    Entry entry{console, lines_.size(), {}, true};
    lines_.push_back({{}, static_cast<int>(consoles_.size())});
    consoles_.push_back(std::move(entry));
    edited_ = true;
}

void DeviceListDocument::Remove(int index) {
    const size_t line = consoles_[static_cast<size_t>(index)].line;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(line));
    consoles_.erase(consoles_.begin() + index);
    for (Entry& entry : consoles_)
        if (entry.line > line) --entry.line;
    for (Line& each : lines_)
        if (each.console > index) --each.console;
    edited_ = true;
}

QString DeviceListDocument::LineText(const Entry& entry) const {
    QStringList fields = entry.fields;
    while (fields.size() < 3) fields << QString();
    fields[0] = entry.console.site;
    fields[1] = entry.console.room;
    fields[2] = entry.console.address;
    return fields.join(u',');
}

QByteArray DeviceListDocument::ToBytes() const {
    // A changed line that the old code page cannot hold turns the whole file to UTF-8.
    bool legacy = legacyCodePage_;
    std::vector<QByteArray> written(lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i) {
        const int console = lines_[i].console;
        // Lines without a console, and consoles never changed, keep their bytes exactly.
        if (console < 0 || !consoles_[static_cast<size_t>(console)].changed) {
            written[i] = lines_[i].bytes;
            continue;
        }
        const QByteArray utf8 = LineText(consoles_[static_cast<size_t>(console)]).toUtf8();
        std::string narrow;
        if (legacy && !Utf8ToAnsi(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), narrow))
            legacy = false;
        written[i] = legacy ? QByteArray::fromStdString(narrow) : utf8;
    }
    // After a switch, a second pass writes every line anew: unchanged lines are decoded from the
    // old code page into UTF-8, and changed lines written narrow before the switch are replaced by
    // their UTF-8 text.
    if (legacyCodePage_ && !legacy) {
        for (size_t i = 0; i < lines_.size(); ++i) {
            const int console = lines_[i].console;
            if (console >= 0 && consoles_[static_cast<size_t>(console)].changed) {
                written[i] = LineText(consoles_[static_cast<size_t>(console)]).toUtf8();
            } else {
                written[i] = QString::fromStdU16String(FromAnsi(lines_[i].bytes.toStdString())).toUtf8();
            }
        }
    }
    QByteArray bytes;
    for (size_t i = 0; i < written.size(); ++i) {
        bytes += written[i];
        // A line end follows every line except the last, which gets one only when the file had
        // one.
        if (i + 1 < written.size() || endsWithLineEnd_) bytes += lineEnd_;
    }
    return bytes;
}

} // namespace zep
