#include "profile/ProfileIniFormat.h"

#include "expr/CharClasses.h"

#include <QFile>
#include <QFileDevice>
#include <QHash>
#include <QIODevice>
#include <QMap>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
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

// The file's lines as QSettings' INI reader takes them: "[section]"
// headers ("[General]" for keys outside any), "key=value" lines; ";"
// comments, blank lines and lines without "=" say nothing. Every line is
// kept with its own bytes and line end, so that a rewrite can give back
// what the program does not own as it stood.
class IniLines {
public:
    enum class Kind { Other, Header, Entry };
    struct Line {
        qsizetype begin = 0;       // in the file's bytes
        qsizetype end = 0;         // past its line feed, where it has one
        qsizetype valueBegin = 0;  // the value's bytes, without blanks around them
        qsizetype valueEnd = 0;
        Kind kind = Kind::Other;
        int section = 0;           // the section it stands in; a header, the one it opens
        QString key;               // an entry's, with its section and "/" in front
    };

    explicit IniLines(QByteArray data)
        : m_Data(std::move(data))
    {
        const char* const base = m_Data.constData();
        const qsizetype size = m_Data.size();
        qsizetype p = m_Data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        m_nBom = p;
        const qsizetype firstFeed = m_Data.indexOf('\n');
        m_LineEnd = firstFeed > 0 && base[firstFeed - 1] == '\r' ? QByteArray("\r\n") : QByteArray("\n");
        m_SectionNames.push_back(QString());
        m_SectionIndex.insert(QString(), 0);
        int section = 0;
        while (p < size) {
            Line line;
            line.begin = p;
            const char* feed = std::find(base + p, base + size, '\n');
            const qsizetype textEnd = feed - base;
            line.end = feed < base + size ? textEnd + 1 : size;
            p = line.end;

            qsizetype contentBegin = line.begin;
            qsizetype contentEnd = textEnd;
            while (contentBegin < contentEnd && IsBlank(base[contentBegin]))
                ++contentBegin;
            while (contentEnd > contentBegin && IsBlank(base[contentEnd - 1]))
                --contentEnd;
            line.section = section;
            if (contentBegin == contentEnd || base[contentBegin] == ';') {
                m_Lines.push_back(std::move(line));
                continue;
            }
            const QByteArray content(base + contentBegin, contentEnd - contentBegin);
            if (content.front() == '[') {
                qsizetype close = content.lastIndexOf(']');
                if (close < 0)
                    close = content.size();
                const QByteArray name = Trimmed(content.constData() + 1, content.constData() + close);
                QString sectionName;
                if (name.compare("general", Qt::CaseInsensitive) == 0)
                    sectionName.clear();
                else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                    sectionName = QString::fromLatin1(name.mid(1));
                else
                    sectionName = UnescapedKey(name);
                section = SectionIndex(sectionName);
                line.kind = Kind::Header;
                line.section = section;
                m_Lines.push_back(std::move(line));
                continue;
            }
            const qsizetype equals = content.indexOf('=');
            const QByteArray key = equals < 0 ? QByteArray() : Trimmed(content.constData(), content.constData() + equals);
            if (key.isEmpty()) {
                m_Lines.push_back(std::move(line));
                continue;
            }
            line.kind = Kind::Entry;
            line.valueBegin = contentBegin + equals + 1;
            while (line.valueBegin < contentEnd && IsBlank(base[line.valueBegin]))
                ++line.valueBegin;
            line.valueEnd = contentEnd;
            const QString& sectionName = m_SectionNames[static_cast<std::size_t>(section)];
            line.key = sectionName.isEmpty() ? UnescapedKey(key) : sectionName + QLatin1Char('/') + UnescapedKey(key);
            m_Lines.push_back(std::move(line));
        }
    }

    const std::vector<Line>& Lines() const { return m_Lines; }
    const QByteArray& Data() const { return m_Data; }
    QByteArrayView Bytes(qsizetype begin, qsizetype end) const
    {
        return QByteArrayView(m_Data.constData() + begin, end - begin);
    }
    QByteArray Value(const Line& line) const
    {
        return QByteArray(m_Data.constData() + line.valueBegin, line.valueEnd - line.valueBegin);
    }
    // The byte-order mark the file starts with, if any.
    QByteArrayView Bom() const { return Bytes(0, m_nBom); }
    // The file's own line end, that of its first line: "\r\n" or "\n".
    const QByteArray& LineEnd() const { return m_LineEnd; }
    // Sections by their order of first appearance; 0 is that of the keys
    // outside any.
    const std::vector<QString>& SectionNames() const { return m_SectionNames; }

private:
    int SectionIndex(const QString& name)
    {
        const auto known = m_SectionIndex.constFind(name);
        if (known != m_SectionIndex.constEnd())
            return *known;
        const int index = static_cast<int>(m_SectionNames.size());
        m_SectionNames.push_back(name);
        m_SectionIndex.insert(name, index);
        return index;
    }

    QByteArray m_Data;
    qsizetype m_nBom = 0;
    QByteArray m_LineEnd;
    std::vector<Line> m_Lines;
    std::vector<QString> m_SectionNames;
    QHash<QString, int> m_SectionIndex;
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

std::mutex g_MemoryRequestMutex;
ProfileMemoryRequest g_MemoryRequest;

// Whether there is memory for what QSettings does with the keys a read
// gives it: a copy of its own, and another merged with the keys set when it
// writes them.
bool RoomForQSettings(qsizetype keys)
{
    constexpr std::size_t BYTES_PER_KEY = 512;  // a few times what a key costs each copy
    constexpr std::size_t BYTES_BESIDE = std::size_t(4) << 20;
    const std::size_t bytes = BYTES_BESIDE + static_cast<std::size_t>(keys) * BYTES_PER_KEY;
    ProfileMemoryRequest request;
    {
        const std::lock_guard<std::mutex> lock(g_MemoryRequestMutex);
        request = g_MemoryRequest;
    }
    if (request)
        return request(bytes);
    // Volatile, so that the request is not left out as unused.
    void* volatile room = std::malloc(bytes);
    const bool enough = room != nullptr;
    std::free(room);
    return enough;
}

// QSettings does not expect its format to throw, and memory that runs out
// inside it leaves it half built: memory that runs out in the reader, or
// would run out in QSettings after it, is a file QSettings is told it
// cannot read; in the writer, a file that could not be written.
bool ReadProfileIni(QIODevice& device, QSettings::SettingsMap& map)
{
    try {
        auto lines = std::make_shared<const IniLines>(device.readAll());
        for (const IniLines::Line& line : lines->Lines()) {
            if (line.kind == IniLines::Kind::Entry)
                map.insert(line.key, ValueText(lines->Value(line)));
        }
        if (!RoomForQSettings(map.size())) {
            map.clear();
            return false;
        }
        g_LastRead.Keep(FileNameOf(device), std::move(lines));
        return true;
    } catch (const std::bad_alloc&) {
        map.clear();
        return false;
    }
}

// The file as it is now, for the writer: a value that is written back
// unchanged keeps its line, and every line the program does not own stays.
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

// The section a key the file does not hold goes to: the longest of the
// file's sections it lies in ("Other/Sec" of a "[Other\Sec]" header), else
// the part before its first "/", as QSettings' writer splits it.
QString SectionOfNewKey(const QString& key, const std::vector<QString>& known)
{
    QString best;
    for (const QString& name : known) {
        if (name.size() > best.size() && key.size() > name.size() && key.at(name.size()) == QLatin1Char('/')
            && key.startsWith(name))
            best = name;
    }
    if (!best.isEmpty())
        return best;
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : key.left(slash);
}

QByteArray SectionHeader(const QString& name)
{
    if (name.isEmpty())
        return "[General]";
    if (name.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
        return "[%" + name.toLatin1() + "]";
    return '[' + EscapedKey(name) + ']';
}

// Writes the file back as it stood, changed only where the settings are:
// a value that changed takes the place of the old value on its line, a key
// no longer set loses its lines, and a new key goes after the last line of
// its section, or into a new section at the end; new lines take the
// file's own line end. Comments, blank lines, lines without "=", the
// byte-order mark and the sections' headers stay as they are. A new file
// comes out as QSettings' INI writer writes one.
bool WriteLines(QIODevice& device, const QSettings::SettingsMap& map)
{
    const std::shared_ptr<const IniLines> lines = CurrentFile(device);
    const IniLines& current = *lines;
    const std::vector<IniLines::Line>& all = current.Lines();
    const QByteArray& lineEnd = current.LineEnd();

    // The line that holds a key's value: the last of equal keys, as the
    // reader takes it.
    QHash<QString, std::size_t> holder;
    holder.reserve(static_cast<qsizetype>(all.size()));
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].kind == IniLines::Kind::Entry)
            holder.insert(all[i].key, i);
    }
    std::vector<const QVariant*> newValue(all.size(), nullptr);
    std::vector<bool> dropped(all.size(), false);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].kind == IniLines::Kind::Entry && !map.contains(all[i].key))
            dropped[i] = true;
    }
    // A key the file does not hold goes before the first key of its
    // section that sorts after it, as in QSettings' own files, whose keys
    // are sorted; after the section's last key or header when none does;
    // into a new section at the end when the file has none of that name.
    using MapEntry = QSettings::SettingsMap::const_iterator;
    std::vector<std::vector<std::size_t>> sectionEntries(current.SectionNames().size());
    std::vector<std::size_t> anchor(current.SectionNames().size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].kind == IniLines::Kind::Other || dropped[i])
            continue;
        const auto section = static_cast<std::size_t>(all[i].section);
        anchor[section] = i;
        if (all[i].kind == IniLines::Kind::Entry)
            sectionEntries[section].push_back(i);
    }
    QHash<QString, std::size_t> sectionIndex;
    for (std::size_t k = 0; k < current.SectionNames().size(); ++k)
        sectionIndex.insert(current.SectionNames()[k], k);
    QHash<std::size_t, std::vector<MapEntry>> before;
    QHash<std::size_t, std::vector<MapEntry>> after;
    std::vector<QString> newSections;
    QHash<QString, std::vector<MapEntry>> inNewSections;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const auto held = holder.constFind(it.key());
        if (held != holder.constEnd()) {
            newValue[*held] = &it.value();
            continue;
        }
        const QString section = SectionOfNewKey(it.key(), current.SectionNames());
        const auto known = sectionIndex.constFind(section);
        if (known != sectionIndex.constEnd() && anchor[*known] < all.size()) {
            const std::vector<std::size_t>& entries = sectionEntries[*known];
            const auto next = std::find_if(entries.begin(), entries.end(),
                                           [&](std::size_t i) { return it.key() < all[i].key; });
            if (next != entries.end())
                before[*next].push_back(it);
            else
                after[anchor[*known]].push_back(it);
            continue;
        }
        auto& keys = inNewSections[section];
        if (keys.empty())
            newSections.push_back(section);
        keys.push_back(it);
    }

    const auto appendKeys = [&](QByteArray& out, const QString& section, const std::vector<MapEntry>& keys) {
        for (const MapEntry& it : keys) {
            const QString key = section.isEmpty() ? it.key() : it.key().mid(section.size() + 1);
            out += EscapedKey(key) + '=' + EscapedValue(ProfileValueText(it.value())) + lineEnd;
        }
    };
    const auto sectionOf = [&](std::size_t i) { return current.SectionNames()[static_cast<std::size_t>(all[i].section)]; };

    QByteArray out;
    out.reserve(current.Data().size() + current.Data().size() / 8 + 4096);
    out += current.Bom();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const IniLines::Line& line = all[i];
        if (dropped[i])
            continue;
        const auto keysBefore = before.constFind(i);
        if (keysBefore != before.constEnd())
            appendKeys(out, sectionOf(i), *keysBefore);
        const QVariant* value = newValue[i];
        const QString text = value != nullptr ? ProfileValueText(*value) : QString();
        if (value != nullptr && !SameText(current.Value(line), text)) {
            out += current.Bytes(line.begin, line.valueBegin);
            out += EscapedValue(text);
            out += current.Bytes(line.valueEnd, line.end);
        } else {
            out += current.Bytes(line.begin, line.end);
        }
        const auto keysAfter = after.constFind(i);
        if (keysAfter != after.constEnd()) {
            if (!out.endsWith('\n'))
                out += lineEnd;
            appendKeys(out, sectionOf(i), *keysAfter);
        }
    }
    for (const QString& section : newSections) {
        // A blank line before the new section, unless one is there.
        if (out.size() > current.Bom().size()) {
            if (!out.endsWith('\n'))
                out += lineEnd;
            if (!out.endsWith("\n" + lineEnd))
                out += lineEnd;
        }
        out += SectionHeader(section) + lineEnd;
        appendKeys(out, section, inNewSections.value(section));
    }
    return device.write(out) == out.size();
}

bool WriteProfileIni(QIODevice& device, const QSettings::SettingsMap& map)
{
    try {
        return WriteLines(device, map);
    } catch (const std::bad_alloc&) {
        return false;
    }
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

void SetProfileMemoryRequest(ProfileMemoryRequest request)
{
    const std::lock_guard<std::mutex> lock(g_MemoryRequestMutex);
    g_MemoryRequest = std::move(request);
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
