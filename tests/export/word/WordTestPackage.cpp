/*
 * Unpacks a Word package from memory with libzip, finds entries by name, and checks the order of
 * child elements in an XML part. Unpacking and lookup report problems straight to the running
 * Google Test, while the order check returns its findings as text, an empty list meaning none.
 * That check walks the XML once, with a table of allowed sequences and a stack that remembers how
 * far each open element has come.
 */
#include "WordTestPackage.h"

#include <QHash>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <zip.h>

namespace bw::test {

std::vector<PackageEntry> unzipped(const QByteArray& package)
{
    std::vector<PackageEntry> entries;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 keeps libzip from freeing the buffer: the bytes still belong to the caller's array,
    // which outlives the archive closed below.
    zip_source_t* source = zip_source_buffer_create(package.constData(), zip_uint64_t(package.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        ADD_FAILURE() << "no ZIP archive: " << zip_error_strerror(&error);
        // An opened archive owns its source and frees it on closing; after a failed open it is
        // still ours to free.
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t status;
        zip_stat_index(archive, zip_uint64_t(i), 0, &status);
        QByteArray data(qsizetype(status.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        EXPECT_TRUE(file);
        if (file) {
            // A short read or an error (-1) differs from the recorded size and fails the test.
            EXPECT_EQ(zip_fread(file, data.data(), status.size), zip_int64_t(status.size));
            zip_fclose(file);
        }
        // Pictures are compressed already: stored, while every XML part is deflated.
        const bool picture = QString::fromUtf8(status.name).startsWith(QStringLiteral("word/media/"));
        EXPECT_EQ(status.comp_method, picture ? ZIP_CM_STORE : ZIP_CM_DEFLATE) << status.name;
        entries.push_back({QString::fromUtf8(status.name), data});
    }
    zip_close(archive);
    return entries;
}

// The first entry of that name wins. A missing one fails the running test but still returns, with
// empty bytes, so the caller goes on.
QByteArray entry(const std::vector<PackageEntry>& entries, const QString& name)
{
    for (const PackageEntry& candidate : entries) {
        if (candidate.name == name)
            return candidate.data;
    }
    ADD_FAILURE() << "no entry " << name.toStdString();
    return {};
}

namespace {

// The schema's sequences (ECMA-376 part 1, CT_PPrBase, CT_RPr, CT_Style, CT_Lvl, CT_TblPrBase),
// with the children a pPr or rPr may add after them.
const QHash<QString, QStringList>& sequences()
{
    // A child's index in its list is its rank: in rPr, b has 2 and i has 4, so b after i is out of
    // order.
    static const QHash<QString, QStringList> table{
        {QStringLiteral("pPr"),
            QStringLiteral("pStyle keepNext keepLines pageBreakBefore framePr widowControl numPr suppressLineNumbers "
                           "pBdr shd tabs suppressAutoHyphens kinsoku wordWrap overflowPunct topLinePunct autoSpaceDE "
                           "autoSpaceDN bidi adjustRightInd snapToGrid spacing ind contextualSpacing mirrorIndents "
                           "suppressOverlap jc textDirection textAlignment textboxTightWrap outlineLvl divId cnfStyle "
                           "rPr sectPr pPrChange")
                .split(u' ')},
        {QStringLiteral("rPr"),
            QStringLiteral("rStyle rFonts b bCs i iCs caps smallCaps strike dstrike outline shadow emboss imprint "
                           "noProof snapToGrid vanish webHidden color spacing w kern position sz szCs highlight u "
                           "effect bdr shd fitText vertAlign rtl cs em lang eastAsianLayout specVanish oMath rPrChange")
                .split(u' ')},
        {QStringLiteral("style"),
            QStringLiteral(
                "name aliases basedOn next link autoRedefine hidden uiPriority semiHidden unhideWhenUsed "
                "qFormat locked personal personalCompose personalReply rsid pPr rPr tblPr trPr tcPr tblStylePr")
                .split(u' ')},
        {QStringLiteral("lvl"),
            QStringLiteral("start numFmt lvlRestart pStyle isLgl suff lvlText lvlPicBulletId legacy lvlJc pPr rPr")
                .split(u' ')},
        {QStringLiteral("tblPr"),
            QStringLiteral(
                "tblStyle tblpPr tblOverlap bidiVisual tblStyleRowBandSize tblStyleColBandSize tblW jc "
                "tblCellSpacing tblInd tblBorders shd tblLayout tblCellMar tblLook tblCaption tblDescription "
                "tblPrChange")
                .split(u' ')},
    };
    return table;
}

const QString wordNamespace = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

struct Open {
    // Empty for an element outside the WordprocessingML namespace; as no sequence has that key,
    // its children go unchecked.
    QString name;
    // The position in the sequence of the last child met; -1 before the first.
    qsizetype last = -1;
};

} // namespace

QStringList schemaOrderFaults(const QByteArray& xml)
{
    QStringList faults;
    std::vector<Open> open;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // The reader reports an end only for a start it has reported, also for an empty
            // element such as <w:b/>, so the stack is never empty here.
            open.pop_back();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const bool word = reader.namespaceUri() == wordNamespace;
        const QString name = reader.name().toString();
        if (!open.empty() && sequences().contains(open.back().name)) {
            Open& parent = open.back();
            // A child from another namespace gets -1 even if its local name is in the list, and is
            // reported as one the parent does not hold.
            const qsizetype position = word ? sequences()[parent.name].indexOf(name) : -1;
            if (position < 0)
                faults += QStringLiteral("line %1: %2 holds no %3").arg(reader.lineNumber()).arg(parent.name, name);
            else if (position <= parent.last)
                faults += QStringLiteral("line %1, column %2: %3 after %4 in %5")
                              .arg(reader.lineNumber())
                              .arg(reader.columnNumber())
                              .arg(name, sequences()[parent.name][parent.last], parent.name);
            // The highest rank stays: after i (4) a late b (2) is reported and last remains 4, so
            // a bCs (3) following it is reported too. An unknown child's -1 changes nothing. As an
            // equal rank also counts as a fault, a child met twice is reported.
            parent.last = std::max(parent.last, position);
        }
        // Only WordprocessingML elements open a sequence: DrawingML has its own rPr-like names.
        open.push_back({word ? name : QString(), -1});
    }
    // A parse error makes atEnd() true, so the loop stops there and the faults found before it
    // stay in the list.
    if (reader.hasError())
        faults += QStringLiteral("not well-formed: ") + reader.errorString();
    return faults;
}

} // namespace bw::test
