#include "profile/ProfileIniFormat.h"

#include "expr/CharClasses.h"

#include <QFile>
#include <QFileDevice>
#include <QHash>
#include <QIODevice>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

constexpr char16_t FIRST_ESCAPED_BYTE = 0xDC80;
constexpr char16_t LAST_ESCAPED_BYTE = 0xDCFF;

void AppendUtf8(QByteArray& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The bytes of the UTF-16 unit at text[i] (and its partner, which moves i
// past it): lone surrogates that stand for bytes become those bytes, other
// lone surrogates U+FFFD.
void AppendUnit(QByteArray& out, const QString& text, qsizetype& i)
{
    const char16_t unit = text.at(i).unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
        AppendUtf8(out, QChar::surrogateToUcs4(unit, text.at(i + 1).unicode()));
        ++i;
    } else if (unit >= FIRST_ESCAPED_BYTE && unit <= LAST_ESCAPED_BYTE) {
        out += static_cast<char>(unit - 0xDC00);
    } else if (QChar::isSurrogate(unit)) {
        AppendUtf8(out, 0xFFFD);
    } else {
        AppendUtf8(out, unit);
    }
}

QString TextFromBytes(const char* data, qsizetype size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    qsizetype i = 0;
    while (i < size && bytes[i] < 0x80)
        ++i;
    if (i == size)
        return QString::fromLatin1(data, size);
    QString out;
    out.reserve(size);
    out += QLatin1String(data, i);
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out += QChar(lead);
            ++i;
            continue;
        }
        int length = 0;
        char32_t cp = 0;
        char32_t least = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
            least = 0x10000;
        }
        bool valid = length > 0 && i + length <= size;
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = bytes[i + k];
            valid = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and values past U+10FFFF are no
        // UTF-8; their bytes are carried one by one.
        valid = valid && cp >= least && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (!valid) {
            out += QChar(static_cast<char16_t>(0xDC00 + lead));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            out += QChar(QChar::highSurrogate(cp));
            out += QChar(QChar::lowSurrogate(cp));
        } else {
            out += QChar(static_cast<char16_t>(cp));
        }
        i += length;
    }
    return out;
}

bool IsHexDigit(char16_t ch)
{
    return HexDigitValue(ch) >= 0;
}

// A text value as QSettings' INI writer writes a QString: a leading "@"
// doubled, C escapes for control characters, quotes and backslashes, hex
// escapes for other control characters (and for a hex digit right after
// one), and the whole in double quotes when it holds ";", "," or "=" or
// starts or ends with a blank.
QByteArray EscapedValue(const QString& value)
{
    const QString text = value.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + value : value;
    QByteArray out;
    out.reserve(text.size() + 2);
    bool quote = false;
    bool escapeHexDigit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text.at(i).unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            quote = true;
        if (escapeHexDigit && IsHexDigit(ch)) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeHexDigit = false;
        switch (ch) {
        case '\0':
            out += "\\0";
            escapeHexDigit = true;
            break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (ch <= 0x1F) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeHexDigit = true;
            } else {
                AppendUnit(out, text, i);
            }
        }
    }
    if (quote || (!out.isEmpty() && (out.front() == ' ' || out.back() == ' '))) {
        out.prepend('"');
        out.append('"');
    }
    return out;
}

// The inverse of EscapedValue for what it writes; nothing for text it cannot
// have written (a caller checks the round trip anyway).
std::optional<QString> UnescapedValue(const QString& written)
{
    QString in = written;
    if (in.size() >= 2 && in.front() == QLatin1Char('"') && in.back() == QLatin1Char('"'))
        in = in.mid(1, in.size() - 2);
    QString out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar ch = in.at(i);
        if (ch != QLatin1Char('\\')) {
            out += ch;
            continue;
        }
        if (++i == in.size())
            return std::nullopt;
        switch (in.at(i).unicode()) {
        case 'a': out += QLatin1Char('\a'); break;
        case 'b': out += QLatin1Char('\b'); break;
        case 'f': out += QLatin1Char('\f'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'v': out += QLatin1Char('\v'); break;
        case '"': out += QLatin1Char('"'); break;
        case '\\': out += QLatin1Char('\\'); break;
        case 'x': {
            char16_t code = 0;
            int digits = 0;
            while (i + 1 < in.size() && IsHexDigit(in.at(i + 1).unicode()) && digits < 4) {
                code = static_cast<char16_t>(code * 16 + HexDigitValue(in.at(i + 1).unicode()));
                ++i;
                ++digits;
            }
            if (digits == 0)
                return std::nullopt;
            out += QChar(code);
            break;
        }
        default:
            // A NUL would end the text the program sees; such a value is
            // kept as the characters it is written with.
            return std::nullopt;
        }
    }
    if (out.startsWith(QLatin1String("@@")))
        out.remove(0, 1);
    return out;
}

// The text of a value as it stands between "=" and the end of the line: what
// QSettings' writer would have written for some text is read as that text;
// anything else (a hand-written value) as the characters it is.
QString ValueText(const QByteArray& written)
{
    const QString literal = TextFromBytes(written.constData(), written.size());
    // Without quotes, backslashes or a doubled "@" the writer's form of a
    // text is the text itself.
    if (!written.contains('"') && !written.contains('\\') && !written.startsWith("@@"))
        return literal;
    const std::optional<QString> unescaped = UnescapedValue(literal);
    if (unescaped && *unescaped != literal && EscapedValue(*unescaped) == written)
        return *unescaped;
    return literal;
}

bool SameText(const QByteArray& written, const QString& text)
{
    if (!written.contains('"') && !written.contains('\\') && !written.startsWith("@@")) {
        bool ascii = true;
        for (const char ch : written)
            ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
        if (ascii)
            return QLatin1StringView(written) == text;
    }
    return ValueText(written) == text;
}

// Keys as QSettings' INI writer writes them: "/" as "\", letters, digits,
// "_", "-" and "." as they are, everything else as %XX or %UXXXX.
QByteArray EscapedKey(const QString& key)
{
    static const char HEX[] = "0123456789ABCDEF";
    QByteArray out;
    for (const QChar qch : key) {
        char16_t ch = qch.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'
                   || ch == '-' || ch == '.') {
            out += static_cast<char>(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += HEX[ch / 16];
            out += HEX[ch % 16];
        } else {
            out += "%U";
            char digits[4];
            for (int k = 3; k >= 0; --k) {
                digits[k] = HEX[ch % 16];
                ch = static_cast<char16_t>(ch / 16);
            }
            out.append(digits, 4);
        }
    }
    return out;
}

QString UnescapedKey(const QByteArray& written)
{
    const QString text = TextFromBytes(written.constData(), written.size());
    if (!written.contains('%') && !written.contains('\\'))
        return text;
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('\\')) {
            out += QLatin1Char('/');
            continue;
        }
        if (ch == QLatin1Char('%')) {
            const bool wide = i + 1 < text.size() && text.at(i + 1) == QLatin1Char('U');
            const qsizetype first = i + (wide ? 2 : 1);
            const qsizetype count = wide ? 4 : 2;
            bool ok = first + count <= text.size();
            const uint code = ok ? QStringView(text).mid(first, count).toUInt(&ok, 16) : 0;
            if (ok) {
                out += QChar(static_cast<char16_t>(code));
                i = first + count - 1;
                continue;
            }
        }
        out += ch;
    }
    return out;
}

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r';
}

QByteArray Trimmed(const char* begin, const char* end)
{
    while (begin < end && IsBlank(*begin))
        ++begin;
    while (end > begin && IsBlank(end[-1]))
        --end;
    return QByteArray(begin, end - begin);
}

// One pass over the file's lines, as QSettings' INI reader takes them:
// "[section]" headers ("[General]" for keys outside any), "key=value"
// lines, ";" comments; lines without "=" are ignored.
class IniLines {
public:
    struct Section {
        int order = 0;      // where it first appears
        QByteArray header;  // its first header line; empty for keys before any
    };
    struct Entry {
        QString key;        // with the section and "/" in front
        QByteArray line;    // the whole line, without its line feed
        QByteArray value;   // the value's bytes, without blanks around them
        QString section;
    };

    explicit IniLines(const QByteArray& data)
        : m_nBytes(data.size())
    {
        const char* p = data.constData();
        const char* const end = p + data.size();
        if (data.startsWith("\xEF\xBB\xBF"))
            p += 3;
        QString section;
        QByteArray header;
        m_Sections.insert(QString(), Section{0, QByteArray()});
        while (p < end) {
            const char* lineEnd = std::find(p, end, '\n');
            const QByteArray line(p, lineEnd - p);
            p = lineEnd < end ? lineEnd + 1 : end;

            const QByteArray content = Trimmed(line.constData(), line.constData() + line.size());
            if (content.isEmpty() || content.front() == ';')
                continue;
            if (content.front() == '[') {
                qsizetype close = content.lastIndexOf(']');
                if (close < 0)
                    close = content.size();
                const QByteArray name = Trimmed(content.constData() + 1, content.constData() + close);
                if (name.compare("general", Qt::CaseInsensitive) == 0)
                    section.clear();
                else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                    section = QString::fromLatin1(name.mid(1));
                else
                    section = UnescapedKey(name);
                if (!m_Sections.contains(section))
                    m_Sections.insert(section, Section{static_cast<int>(m_Sections.size()), line});
                else if (m_Sections[section].header.isEmpty())
                    m_Sections[section].header = line;
                continue;
            }
            const qsizetype equals = content.indexOf('=');
            if (equals < 0)
                continue;
            const QByteArray key = Trimmed(content.constData(), content.constData() + equals);
            if (key.isEmpty())
                continue;
            Entry entry;
            entry.key = section.isEmpty() ? UnescapedKey(key) : section + QLatin1Char('/') + UnescapedKey(key);
            entry.line = line;
            entry.value = Trimmed(content.constData() + equals + 1, content.constData() + content.size());
            entry.section = section;
            m_Entries.push_back(std::move(entry));
        }
    }

    const std::vector<Entry>& Entries() const { return m_Entries; }
    qsizetype Bytes() const { return m_nBytes; }
    const QHash<QString, Section>& Sections() const { return m_Sections; }

private:
    std::vector<Entry> m_Entries;
    QHash<QString, Section> m_Sections;
    qsizetype m_nBytes = 0;
};

QString FileNameOf(const QIODevice& device)
{
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    return file != nullptr ? file->fileName() : QString();
}

// The lines of the file read last, kept for the write that usually follows
// (the settings load's), so that the writer need not read them again. Lines
// that are out of date do no harm: a line is only ever written for a value
// it reads as.
class LastRead {
public:
    void Keep(const QString& path, std::shared_ptr<const IniLines> lines)
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_Path = path;
        m_Lines = std::move(lines);
    }
    std::shared_ptr<const IniLines> Take(const QString& path)
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        if (path.isEmpty() || path != m_Path)
            return nullptr;
        m_Path.clear();
        return std::move(m_Lines);
    }

private:
    std::mutex m_Mutex;
    QString m_Path;
    std::shared_ptr<const IniLines> m_Lines;
};

LastRead g_LastRead;

class Unwritten {
public:
    void Add(const QString& path)
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_Paths.insert(path);
    }
    bool Contains(const QString& path)
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Paths.contains(path);
    }

private:
    std::mutex m_Mutex;
    QSet<QString> m_Paths;
};

Unwritten g_Unwritten;

bool ReadProfileIni(QIODevice& device, QSettings::SettingsMap& map)
{
    auto lines = std::make_shared<const IniLines>(device.readAll());
    for (const IniLines::Entry& entry : lines->Entries())
        map.insert(entry.key, ValueText(entry.value));
    g_LastRead.Keep(FileNameOf(device), std::move(lines));
    return true;
}

// The file as it is now, for the writer: a value that is written back
// unchanged keeps its line, and the sections their order and headers.
// QSettings writes into a new file that replaces the old one, so the old
// one is still there to read.
std::shared_ptr<const IniLines> CurrentFile(const QIODevice& device)
{
    const QString path = FileNameOf(device);
    if (auto kept = g_LastRead.Take(path))
        return kept;
    QFile current(path);
    if (path.isEmpty() || !current.open(QIODevice::ReadOnly))
        return std::make_shared<const IniLines>(QByteArray());
    return std::make_shared<const IniLines>(current.readAll());
}

struct OutputSection {
    QString name;
    int order = INT_MAX;  // sections the file did not have come last, by name
    QByteArray header;
    std::vector<QSettings::SettingsMap::const_iterator> entries;
};

bool WriteProfileIni(QIODevice& device, const QSettings::SettingsMap& map)
{
    if (g_Unwritten.Contains(FileNameOf(device)))
        return false;
    const std::shared_ptr<const IniLines> lines = CurrentFile(device);
    const IniLines& current = *lines;
    QHash<QString, const IniLines::Entry*> kept;
    kept.reserve(static_cast<qsizetype>(current.Entries().size()));
    for (const IniLines::Entry& entry : current.Entries())
        kept.insert(entry.key, &entry);  // the last of equal keys counts, as in the reader

    // The keys of a section follow each other in the map's order; only keys
    // outside any section come in between.
    QMap<QString, OutputSection> sections;
    OutputSection* last = nullptr;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QString& key = it.key();
        if (last == nullptr || last->name.isEmpty() || key.size() <= last->name.size()
            || key.at(last->name.size()) != QLatin1Char('/') || !key.startsWith(last->name)) {
            const qsizetype slash = key.indexOf(QLatin1Char('/'));
            const QString name = slash < 0 ? QString() : key.left(slash);
            last = &sections[name];
            last->name = name;
        }
        last->entries.push_back(it);
    }
    std::vector<OutputSection*> ordered;
    for (OutputSection& section : sections) {
        const auto known = current.Sections().constFind(section.name);
        if (known != current.Sections().constEnd()) {
            section.order = known->order;
            section.header = known->header;
        }
        ordered.push_back(&section);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const OutputSection* a, const OutputSection* b) { return a->order < b->order; });

    QByteArray out;
    out.reserve(static_cast<qsizetype>(current.Bytes() + current.Bytes() / 8 + 4096));
    bool first = true;
    for (const OutputSection* section : ordered) {
        if (!first)
            out += '\n';
        first = false;
        if (!section->header.isEmpty())
            out += section->header;
        else if (section->name.isEmpty())
            out += "[General]";
        else if (section->name.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
            out += "[%" + section->name.toLatin1() + "]";
        else
            out += '[' + EscapedKey(section->name) + ']';
        out += '\n';
        for (const auto& it : section->entries) {
            const QString text = ProfileValueText(it.value());
            const auto line = kept.constFind(it.key());
            if (line != kept.constEnd() && (*line)->section == section->name && SameText((*line)->value, text)) {
                out += (*line)->line;
            } else {
                const QString key = section->name.isEmpty() ? it.key() : it.key().mid(section->name.size() + 1);
                out += EscapedKey(key) + '=' + EscapedValue(text);
            }
            out += '\n';
        }
    }
    return device.write(out) == out.size();
}

} // namespace

QString ProfileTextFromBytes(const std::string& bytes)
{
    return TextFromBytes(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ProfileBytesFromText(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        AppendUnit(out, text, i);
    return out.toStdString();
}

QSettings::Format ProfileIniFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), ReadProfileIni, WriteProfileIni, Qt::CaseSensitive);
    return format;
}

QString ProfileValueText(const QVariant& value)
{
    // A hand-written value with commas read by QSettings' own INI reader
    // (a second QSettings on the same file shares what was read) is a list:
    // put it together again.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void KeepProfileFileUnwritten(const QString& path)
{
    g_Unwritten.Add(path);
}
