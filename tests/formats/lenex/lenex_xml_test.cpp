// The walk over LENEX XML: the plain-XML walker must hand on exactly the
// events, attribute values and verdict of QXmlStreamReader, on the plain
// documents it reads itself and on every document it hands over part way.

#include "formats/lenex/lenex_xml.h"

#include "lenex_test_support.h"
#include "store/backups/zip_archive_reader.h"

#include "platform/error.h"

#include "common/thread_counters.h"


#include <gtest/gtest.h>

namespace qvl {
namespace lenex_xml_test {

// The XML of a file: its archive's first member, or the bytes themselves.
QByteArray xmlOf(const QByteArray& file)
{
    if (!file.startsWith("PK"))
        return file;
    for (const ZipArchiveReader::Member& member : ZipArchiveReader::members(file)) {
        if (std::optional<QByteArray> xml = ZipArchiveReader::read(file, member, maxLenexDocumentBytes))
            return *xml;
    }
    return {};
}

struct Walk {
    QStringList events;
    bool wellFormed = false;
};

Walk record(const QByteArray& bytes, LenexXmlWalk how)
{
    Walk walk;
    const LenexXmlHandlers handlers{
        [&walk](const QString& name, const LenexAttributes& a) {
            QString event = QStringLiteral("<") + name;
            for (qsizetype i = 0; i < a.size(); ++i)
                event += QLatin1Char(' ') + a.nameAt(i) + QStringLiteral("=[") + a.valueAt(i) + QLatin1Char(']');
            walk.events.append(event);
        },
        [&walk](const QString& name) { walk.events.append(QStringLiteral("</") + name); },
    };
    walk.wellFormed = walkLenexXml(bytes, handlers, how);
    return walk;
}

void expectSameWalks(const QByteArray& bytes)
{
    const Walk fast = record(bytes, LenexXmlWalk::fastest);
    const Walk qt = record(bytes, LenexXmlWalk::xmlStreamOnly);
    EXPECT_EQ(fast.wellFormed, qt.wellFormed) << bytes.toStdString();
    EXPECT_EQ(fast.events, qt.events) << bytes.toStdString();
}

TEST(LenexXml, PlainDocumentsGiveWhatTheXmlStreamReaderGives)
{
    const char* const documents[] = {
        "<LENEX/>",
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone='yes' ?>\r\n<LENEX version=\"3.0\">\r\n"
        "<!-- a comment -->\r\n<MEETS><MEET name=\"A &amp; B &lt;C&gt; &quot;D&quot; &apos;E&apos;\" city='x\"y'/>"
        "</MEETS></LENEX>\r\n<!-- after -->\r\n",
        "<LENEX><ATHLETE lastname=\"M\xC3\xBCller\" firstname=\"\xE5\xB1\xB1\xF0\x9F\x98\x80\" "
        "gender=\"&#70;\" license=\"&#x1F600;&#xe9;\"/></LENEX>",
        "<LENEX><MEET><![CDATA[<RESULT swimtime=\"1\"/> ]] & ]]><POOL name = \"p\" /></MEET ></LENEX>",
        "<LENEX>text &amp; &#233; more<a.b-c_d e.f-g_h=\"1\"/></LENEX>",
        "<LENEX><lx:RESULT lx:id=\"1\"/><RESULT/></LENEX>",
        "<lenex><Result SwimTime=\"1\" swimtime=\"2\"/></lenex>",
    };
    for (const char* d : documents)
        expectSameWalks(QByteArray(d));
}

// Everything the plain walker does not take itself, and XML errors at every
// place, including those after events were already handed on.
TEST(LenexXml, DocumentsHandedOverGiveWhatTheXmlStreamReaderGives)
{
    const char* const documents[] = {
        "",
        "   ",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><LENEX name=\"\xE9\"/>",
        "<LENEX name=\"\xE9\"/>",
        "<?xml version=\"1.1\"?><LENEX/>",
        "<?xml-stylesheet href=\"a\"?><LENEX/>",
        " <?xml version=\"1.0\"?><LENEX/>",
        "<!DOCTYPE LENEX [<!ENTITY x \"y\">]><LENEX a=\"&x;\"/>",
        "<LENEX><A a=\"&nbsp;\"/></LENEX>",
        "<LENEX>&nbsp;</LENEX>",
        "<LENEX><A a=\"line\nbreak\" b=\"tab\there\" c=\"cr\r\nlf\"/></LENEX>",
        "<LENEX><A a=\"&#10;&#9;&#13;\"/></LENEX>",
        "<LENEX><A a=\"&#0;\"/><B b=\"&#xD800;\"/></LENEX>",
        "<LENEX><A a=\"1\" a=\"2\"/></LENEX>",
        "<LENEX><A a=\"1\"b=\"2\"/></LENEX>",
        "<LENEX><A a=1/></LENEX>",
        "<LENEX><A a=\"<\"/></LENEX>",
        "<LENEX><A></B></LENEX>",
        "<LENEX><A><B/></A>",
        "<LENEX/><LENEX/>",
        "<LENEX/>junk",
        "junk<LENEX/>",
        "<LENEX>]]></LENEX>",
        "<LENEX><!-- a -- b --></LENEX>",
        "<LENEX><!-- a ---></LENEX>",
        "<LENEX><?pi data?><A/></LENEX>",
        "<LENEX xmlns=\"urn:x\" xmlns:lx=\"urn:y\"><lx:A/></LENEX>",
        "<LENEX><xmlA/><A xmlb=\"1\"/></LENEX>",
        "<LENEX><\xC3\xA9l\xC3\xA9ment/></LENEX>",
        "<LENEX>\x01</LENEX>",
        "<LENEX a=\"\xC2\x85\x7F\"/>",
        "<LENEX a=\"\xEF\xBF\xBE\"/>",
        "<LENEX a=\"\xED\xA0\x80\"/>",
        "<LENEX a=\"\xC3\"/>",
        "<LENEX><A a=\"1\"/><B",
        "<LENEX><A a=\"1\"",
        "<LENEX><![CDATA[ open",
        "<LENEX><!-- open",
        "<LENEX><A/ ></LENEX>",
        "<LENEX>&#x;&#X41;</LENEX>",
    };
    for (const char* d : documents)
        expectSameWalks(QByteArray(d));
}

TEST(LenexXml, NestingToTheDepthLimitWalksAlike)
{
    QByteArray deep = "<LENEX>";
    for (qsizetype i = 1; i < maxLenexDepth; ++i)
        deep += "<A n=\"" + QByteArray::number(i) + "\">";
    for (qsizetype i = 1; i < maxLenexDepth; ++i)
        deep += "</A>";
    deep += "</LENEX>";
    expectSameWalks(deep);
    expectSameWalks(deep.chopped(12));
}

TEST(LenexXml, RealDocumentsGiveWhatTheXmlStreamReaderGives)
{
    for (const char* name : {"formats/lenex/sem2004-results.lef", "formats/lenex/lenex-java_example-results.lxf",
                             "formats/lenex/meet.lxf"}) {
        const QByteArray document = xmlOf(test::readFixture(QString::fromLatin1(name)));
        ASSERT_FALSE(document.isEmpty()) << name;
        expectSameWalks(document);
        // Cut short at many places: the verdict and the events before the
        // cut stay the same.
        for (qsizetype cut = 1; cut < document.size(); cut += document.size() / 37 + 1)
            expectSameWalks(document.left(cut));
    }
}

// The walk's verdict: "ok", "error", or the title of its refusal.
QString verdict(const QByteArray& bytes, LenexXmlWalk how)
{
    try {
        return record(bytes, how).wellFormed ? QStringLiteral("ok") : QStringLiteral("error");
    } catch (const Error& e) {
        return e.title();
    }
}

QByteArray elementOf(qsizetype attributes, const QByteArray& last = {})
{
    QByteArray out = "<LENEX><MEET";
    for (qsizetype i = 0; i < attributes; ++i)
        out += " a" + QByteArray::number(i) + "=\"1\"";
    return out + last + "/></LENEX>";
}

// QXmlStreamReader checks each attribute of a tag against every earlier one:
// 80,000 attributes in one element took it 16 s, a million never ended. A
// tag of more than maxLenexAttributes is refused by both walks before any
// event, in one pass over the bytes.
TEST(LenexXml, AnElementOfTooManyAttributesIsRefusedByBothWalksInLinearTime)
{
    const QString refused = QStringLiteral("The LENEX file has an element with too many attributes.");
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* expected; // nullptr: the refusal
    };
    const QByteArray utf16 = [] {
        const QString text = QString::fromUtf8(elementOf(maxLenexAttributes + 1));
        QByteArray out("\xFF\xFE");
        for (const QChar c : text)
            out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        return out;
    }();
    const std::vector<Case> cases{
        {"at the limit", elementOf(maxLenexAttributes), "ok"},
        {"at the limit, in a document QXmlStreamReader walks",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + elementOf(maxLenexAttributes), "ok"},
        {"one past it", elementOf(maxLenexAttributes + 1), nullptr},
        {"one past it, in a document QXmlStreamReader walks",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + elementOf(maxLenexAttributes + 1), nullptr},
        {"one past it, in UTF-16", utf16, nullptr},
        {"\"=\" inside values, comments and text count for nothing",
         "<LENEX><!-- " + QByteArray("a=").repeated(500) + " --><MEET a=\"" + QByteArray("=").repeated(500) +
             "\">" + QByteArray("b=").repeated(500) + "</MEET></LENEX>",
         "ok"},
        {"80,000 attributes", elementOf(80'000), nullptr},
        {"a million attributes", elementOf(1'000'000), nullptr},
        {"a million attributes, the last repeating the first", elementOf(1'000'000, " a0=\"2\""), nullptr},
    };
    // The control: 16,000 attributes, eight to an element, walked whole.
    // Processor time, which a busy machine does not stretch: a refusal
    // takes a small part of the control's, where a check against every
    // earlier attribute of a tag would make the case of 80,000 take
    // hundreds of times more.
    QByteArray control = "<LENEX>";
    for (int element = 0; element < 2000; ++element) {
        control += "<MEET";
        for (int i = 0; i < 8; ++i)
            control += " a" + QByteArray::number(i) + "=\"1\"";
        control += "/>";
    }
    control += "</LENEX>";
    for (const LenexXmlWalk how : {LenexXmlWalk::fastest, LenexXmlWalk::xmlStreamOnly}) {
        SCOPED_TRACE(how == LenexXmlWalk::fastest ? "fastest" : "QXmlStreamReader only");
        const qint64 controlStart = test::threadCpuMicroseconds();
        EXPECT_EQ(verdict(control, how), QStringLiteral("ok"));
        const qint64 controlCpu = test::threadCpuMicroseconds() - controlStart;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const qint64 start = test::threadCpuMicroseconds();
            EXPECT_EQ(verdict(c.bytes, how), c.expected ? QString::fromLatin1(c.expected) : refused);
            const qint64 cpu = test::threadCpuMicroseconds() - start;
            EXPECT_LT(cpu, 10 * controlCpu) << cpu << " us against " << controlCpu << " us walking the control";
        }
    }
    // Past an end tag that closes nothing the walks stop, and so does the
    // count.
    EXPECT_EQ(verdict("<LENEX><A></B>" + elementOf(maxLenexAttributes + 1), LenexXmlWalk::fastest),
              QStringLiteral("error"));
}

// The depth limit is found in the first bytes of a document: an element past
// it is refused before the rest of the document is looked at, in the same
// words by both walks, at the line of that element.
TEST(LenexXml, NestingPastTheLimitIsRefusedAtItsLine)
{
    QByteArray deep = "<LENEX>\n";
    for (qsizetype i = 1; i < maxLenexDepth; ++i)
        deep += "<A/><A>";
    deep += "\n<B/>";
    for (const LenexXmlWalk how : {LenexXmlWalk::fastest, LenexXmlWalk::xmlStreamOnly}) {
        QString detail;
        try {
            (void)record(deep, how);
        } catch (const Error& e) {
            detail = e.detail();
        }
        EXPECT_TRUE(detail.contains(QStringLiteral("at line 3"))) << detail.toStdString();
    }
    QString detail;
    try {
        checkLenexBounds(deep);
    } catch (const Error& e) {
        detail = e.detail();
    }
    EXPECT_TRUE(detail.contains(QStringLiteral("at line 3"))) << detail.toStdString();
    // One level less is within the limit.
    EXPECT_NO_THROW(checkLenexBounds(deep.left(deep.lastIndexOf("<A>"))));
}

} // namespace lenex_xml_test
} // namespace qvl
