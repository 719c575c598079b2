// The user manual is read the way a browser reads it: every link must reach
// its page and anchor, every picture must exist, decode, have the size the
// page gives it and a text for those who cannot see it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "tests/support/TempDir.h"

namespace {

// One start tag as ReadTags finds it. An attribute written without a value is still in the map,
// with an empty string, so its presence has to be asked with contains.
struct HtmlTag {
    QString name;                   // lower case
    QMap<QString, QString> attributes;  // names lower case, values decoded
    int line = 0;
};

QString DecodeEntities(QString text)
{
    // The few a manual's addresses and alternative texts use; "&amp;" last
    // so that "&amp;lt;" stays "&lt;".
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// The start tags of a page, comments left out. A small reader, not a full
// HTML parser: enough for pages written by hand with quoted attributes.
QList<HtmlTag> ReadTags(const QString& html)
{
    // The shortest match ends a comment at its first "-->"; a greedy one would swallow the text
    // between two comments.
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // A letter must follow the "<", which leaves out end tags and the DOCTYPE. The tag ends at the
    // first ">", even inside quotes, so an attribute value has to write that character as "&gt;".
    static const QRegularExpression tag(QStringLiteral("<([A-Za-z][A-Za-z0-9]*)((?:\\s[^>]*)?)/?>"));
    // Group 1 is the name; groups 2, 3 and 4 are the value in double quotes, in single quotes and
    // without quotes. The whole value part is optional.
    static const QRegularExpression attribute(QStringLiteral(
        "([A-Za-z_:][-A-Za-z0-9_:.]*)(?:\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'=<>`]+)))?"));

    // Comments are blanked, not removed, so that line numbers stay.
    QString text = html;
    // The search runs over html while text is changed. Blanking keeps the length, so positions
    // found in one are right for the other.
    for (QRegularExpressionMatchIterator it = comment.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i)
            if (text[i] != QLatin1Char('\n'))
                text[i] = QLatin1Char(' ');
    }

    QList<HtmlTag> tags;
    for (QRegularExpressionMatchIterator it = tag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        HtmlTag result;
        result.name = m.captured(1).toLower();
        result.line = 1 + static_cast<int>(text.left(m.capturedStart()).count(QLatin1Char('\n')));
        const QString attributes = m.captured(2);
        for (QRegularExpressionMatchIterator a = attribute.globalMatch(attributes); a.hasNext();) {
            const QRegularExpressionMatch am = a.next();
            QString value = am.captured(2);
            // A group that took no part in the match gives a null string, while alt="" gives an
            // empty one. Asking isNull therefore stops at the form that was really written.
            if (value.isNull())
                value = am.captured(3);
            if (value.isNull())
                value = am.captured(4);
            result.attributes.insert(am.captured(1).toLower(), DecodeEntities(value));
        }
        tags.append(result);
    }
    return tags;
}

// Collects what a "#fragment" can point at: the id of any tag, and the older name attribute. The
// values are compared with their case as written.
QSet<QString> AnchorsOf(const QList<HtmlTag>& tags)
{
    QSet<QString> anchors;
    for (const HtmlTag& tag : tags) {
        if (tag.attributes.contains(QStringLiteral("id")))
            anchors.insert(tag.attributes.value(QStringLiteral("id")));
        // On tags other than "a" a name is no link target; a meta tag has one too.
        if (tag.name == QLatin1String("a") && tag.attributes.contains(QStringLiteral("name")))
            anchors.insert(tag.attributes.value(QStringLiteral("name")));
    }
    return anchors;
}

// A file that cannot be opened and an empty one both come back as an empty string, and callers
// cannot tell them apart.
QString ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// A scheme is a letter, then letters, digits, "+", "." or "-", up to a colon: "https:" and
// "mailto:" match, "other.html#there" does not.
bool IsExternal(const QString& address)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return scheme.match(address).hasMatch();
}

// Everything wrong with the page at `path` and what it links to, one line
// each ("index.html:12: ..."); empty when it is sound.
QStringList CheckManualPage(const QString& path)
{
    QStringList problems;
    const QString html = ReadText(path);
    const QFileInfo page(path);
    // Without any text there is no line to name, so this report carries the file name alone and
    // the other checks are left out.
    if (html.isEmpty())
        return {page.fileName() + QStringLiteral(": cannot be read")};
    const QList<HtmlTag> tags = ReadTags(html);
    const QSet<QString> anchors = AnchorsOf(tags);
    // Links and pictures are resolved from the page's own folder, as a browser does, not from the
    // working directory.
    const QDir folder = page.absoluteDir();

    auto report = [&](const HtmlTag& tag, const QString& what) {
        // The message is put in last, so that a "%20" in a quoted address is not taken for a place
        // that a later arg fills.
        problems.append(QStringLiteral("%1:%2: %3").arg(page.fileName()).arg(tag.line).arg(what));
    };

    // The first pass looks for repeated ids. The report falls on the second use, not the first;
    // tags without an id give an empty string, which is never reported.
    QSet<QString> seen;
    for (const HtmlTag& tag : tags) {
        const QString id = tag.attributes.value(QStringLiteral("id"));
        if (!id.isEmpty() && seen.contains(id))
            report(tag, QStringLiteral("the anchor \"%1\" is given twice").arg(id));
        seen.insert(id);
    }

    for (const HtmlTag& tag : tags) {
        if (tag.name == QLatin1String("a") && tag.attributes.contains(QStringLiteral("href"))) {
            const QString href = tag.attributes.value(QStringLiteral("href"));
            if (IsExternal(href))
                continue;  // nothing on the network is looked at
            // The first "#" splits the address: in "other.html#there" it is at 10, which gives the
            // file "other.html" and the fragment "there".
            const qsizetype hash = href.indexOf(QLatin1Char('#'));
            const QString file = hash < 0 ? href : href.left(hash);
            const QString fragment = hash < 0 ? QString() : href.mid(hash + 1);
            // The link stays on this page. The anchors were gathered from the whole page
            // beforehand, so a link may point further down.
            if (file.isEmpty()) {
                if (!anchors.contains(fragment))
                    report(tag, QStringLiteral("the link \"%1\" names no anchor of this page").arg(href));
                continue;
            }
            const QFileInfo target(folder.filePath(file));
            if (!target.isFile()) {
                report(tag, QStringLiteral("the link \"%1\" names no file").arg(href));
                continue;
            }
            // The target is read just for its anchors; its own links and pictures are not checked.
            // Without a fragment it is enough that the file exists.
            if (!fragment.isEmpty() && !AnchorsOf(ReadTags(ReadText(target.filePath()))).contains(fragment))
                report(tag, QStringLiteral("the link \"%1\" names no anchor of %2").arg(href, file));
        }
        if (tag.name == QLatin1String("img")) {
            const QString src = tag.attributes.value(QStringLiteral("src"));
            // A missing text and one of blanks alone count the same. There is no continue here, so
            // the picture file is still checked and one tag can give several reports.
            if (!tag.attributes.contains(QStringLiteral("alt"))
                || tag.attributes.value(QStringLiteral("alt")).trimmed().isEmpty())
                report(tag, QStringLiteral("the picture \"%1\" has no alternative text").arg(src));
            // An outside address is passed over in a link but reported for a picture, which has to
            // be a file of the manual.
            if (src.isEmpty() || IsExternal(src)) {
                report(tag, QStringLiteral("the picture \"%1\" is not a file of the manual").arg(src));
                continue;
            }
            const QString file = folder.filePath(src);
            if (!QFileInfo(file).isFile()) {
                report(tag, QStringLiteral("the picture \"%1\" does not exist").arg(src));
                continue;
            }
            // Reading through QImageReader keeps the reason of a failure for the report. A file
            // that exists but holds no picture, such as other.html, ends here.
            QImageReader reader(file);
            const QImage image = reader.read();
            if (image.isNull()) {
                report(tag, QStringLiteral("the picture \"%1\" does not decode: %2").arg(src, reader.errorString()));
                continue;
            }
            // A page that gives a size other than the picture's shows it
            // stretched.
            for (const auto& [key, side] : {std::pair{QStringLiteral("width"), image.width()},
                                            std::pair{QStringLiteral("height"), image.height()}}) {
                // A size the page does not give is no problem. A value that is no plain integer,
                // such as "50%", converts to 0 and so differs from the side of a decoded picture.
                if (tag.attributes.contains(key) && tag.attributes.value(key).toInt() != side)
                    report(tag, QStringLiteral("the picture \"%1\" has a %2 of %3 pixels, the page says %4")
                                    .arg(src, key).arg(side).arg(tag.attributes.value(key)));
            }
        }
    }
    return problems;
}

QString ManualPath()
{
    // ZENTAVO_SOURCE_DIR must be defined as a string literal, because it is joined to the path at
    // compile time.
    return QStringLiteral(ZENTAVO_SOURCE_DIR "/Help/index.html");
}

// Builds a small manual in a temporary folder, so that CheckManualPage can be tried on pages with
// known faults. SetUp lays down the picture and the second page; Check writes index.html around a
// given body and returns the problems found.
class ManualFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.Ok());
        ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("images"))));
        // The sides differ, so a check that mixed up width and height would fail on the sound
        // page.
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        ASSERT_TRUE(picture.save(Path(QStringLiteral("images/pic.png"))));
        Write(QStringLiteral("other.html"), "<html><body><h2 id=\"there\">There</h2></body></html>");
    }

    QString Path(const QString& name) const { return QString::fromStdString(m_Dir.File(name.toStdString())); }

    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        // Truncate matters because Check writes index.html again for each case; a shorter page
        // must not keep the end of a longer one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A sound page with `body` added to it.
    QStringList Check(const QByteArray& body) const
    {
        const QByteArray page = "<!DOCTYPE html>\n<html><body>\n"
                                "<h1 id=\"top\">Manual</h1>\n"
                                "<p><a href=\"#top\">up</a> <a href=\"other.html#there\">there</a> "
                                "<a href=\"other.html\">other</a> <a href=\"https://example.org/x#y\">web</a></p>\n"
                                "<img src=\"images/pic.png\" width=\"4\" height=\"3\" alt=\"A blue picture\">\n"
                                + body + "\n</body></html>\n";
        Write(QStringLiteral("index.html"), page);
        return CheckManualPage(Path(QStringLiteral("index.html")));
    }

    CTempDir m_Dir;
};

} // namespace

TEST(Manual, EveryLinkAndPictureOfTheManualIsSound)
{
    ASSERT_TRUE(QFileInfo(ManualPath()).isFile());
    const QStringList problems = CheckManualPage(ManualPath());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    // The check saw the manual's links and pictures, not an empty page.
    const QList<HtmlTag> tags = ReadTags(ReadText(ManualPath()));
    const auto count = [&](const char* name) {
        return std::count_if(tags.begin(), tags.end(), [&](const HtmlTag& t) { return t.name == QLatin1String(name); });
    };
    EXPECT_GT(count("img"), 0);
    EXPECT_GT(count("a"), 0);
}

TEST_F(ManualFixture, ASoundPageHasNoProblem)
{
    // The link would be reported if it were seen, so an empty list also proves that comments are
    // skipped.
    const QStringList problems = Check("<!-- <a href=\"#nowhere\">in a comment</a> -->");
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ManualFixture, EachFaultIsReportedOnItsLine)
{
    struct Case {
        const char* body;
        const char* expected;  // part of the one report
    };
    // Each body holds a single fault: the picture with the wrong width, for one, has an
    // alternative text, so that one report comes back.
    const Case cases[] = {
        {"<a href=\"#nowhere\">x</a>", "\"#nowhere\" names no anchor of this page"},
        {"<a href=\"missing.html\">x</a>", "\"missing.html\" names no file"},
        {"<a href=\"other.html#elsewhere\">x</a>", "\"other.html#elsewhere\" names no anchor of other.html"},
        {"<img src=\"images/none.png\" alt=\"gone\">", "\"images/none.png\" does not exist"},
        {"<img src=\"other.html\" alt=\"not a picture\">", "\"other.html\" does not decode"},
        {"<img src=\"images/pic.png\">", "\"images/pic.png\" has no alternative text"},
        {"<img src=\"images/pic.png\" alt=\"  \">", "\"images/pic.png\" has no alternative text"},
        {"<img src=\"images/pic.png\" width=\"8\" alt=\"wide\">", "has a width of 4 pixels, the page says 8"},
        {"<p id=\"top\">again</p>", "the anchor \"top\" is given twice"},
    };
    for (const Case& c : cases) {
        const QStringList problems = Check(c.body);
        // Stops the test before problems[0] is read from an empty list.
        ASSERT_EQ(problems.size(), 1) << c.body << "\n" << problems.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(problems[0].contains(QLatin1String(c.expected))) << problems[0].toStdString();
        // The added body is on the page's sixth line.
        EXPECT_TRUE(problems[0].startsWith(QLatin1String("index.html:6:"))) << problems[0].toStdString();
    }
}
