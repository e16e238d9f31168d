/*
 * Checks two lookups of SaveTypes against tables: which content types a save may write, given the
 * operation, the document's own type, whether it has a file and the types on offer, and what path
 * results once a type's extension is applied. Each table row is one call with its expected answer,
 * so a further rule needs only a further row.
 */
#include "app/documents/SaveTypes.h"

#include <gtest/gtest.h>

using namespace bw;

namespace {

QList<ContentType> allOffered()
{
    return {ContentType::textBundle, ContentType::markdown, ContentType::fountain};
}

QStringList identifiers(const QList<ContentType>& types)
{
    QStringList result;
    for (const ContentType& type : types)
        result << type.identifier();
    return result;
}

} // namespace

TEST(SaveTypes, OffersOneTypePerDocument)
{
    const QList<ContentType> offered = allOffered();
    // The lists are compared element by element, so order counts too. An opened .md keeps the
    // whole offer for save, autosave in place and autosave elsewhere, while save as, save to and
    // autosave as narrow it to TextBundle. The last two rows lack the type otherwise chosen:
    // without TextBundle the Markdown offer comes back whole, but a screenplay without Fountain
    // gets TextBundle alone.
    const struct {
        const char* name;
        SaveOperation operation;
        ContentType documentType;
        bool hasFile;
        QList<ContentType> offered;
        QList<ContentType> expected;
    } cases[] = {
        {"untitled Markdown, save", SaveOperation::save, ContentType::textBundle, false, offered, {ContentType::textBundle}},
        {"untitled Markdown, draft", SaveOperation::autosaveElsewhere, ContentType::textBundle, false, offered,
            {ContentType::textBundle}},
        {"untitled screenplay, save", SaveOperation::save, ContentType::fountain, false, offered, {ContentType::fountain}},
        {"untitled screenplay, draft", SaveOperation::autosaveElsewhere, ContentType::fountain, false, offered,
            {ContentType::fountain}},
        {"opened .md, save", SaveOperation::save, ContentType::markdown, true, offered, offered},
        {"opened .md, autosave in place", SaveOperation::autosaveInPlace, ContentType::markdown, true, offered, offered},
        {"opened .md, autosave elsewhere", SaveOperation::autosaveElsewhere, ContentType::markdown, true, offered,
            offered},
        {"opened .md, save as", SaveOperation::saveAs, ContentType::markdown, true, offered, {ContentType::textBundle}},
        {"opened .md, save to", SaveOperation::saveTo, ContentType::markdown, true, offered, {ContentType::textBundle}},
        {"opened .md, autosave as", SaveOperation::autosaveAs, ContentType::markdown, true, offered,
            {ContentType::textBundle}},
        {"opened .fountain, save as", SaveOperation::saveAs, ContentType::fountain, true, offered,
            {ContentType::fountain}},
        {"no TextBundle offered", SaveOperation::saveAs, ContentType::markdown, true,
            {ContentType::markdown, ContentType::plainText}, {ContentType::markdown, ContentType::plainText}},
        {"screenplay without Fountain offered", SaveOperation::saveAs, ContentType::fountain, true,
            {ContentType::textBundle, ContentType::markdown}, {ContentType::textBundle}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(identifiers(SaveTypes::writableTypes(c.operation, c.documentType, c.hasFile, c.offered)),
            identifiers(c.expected))
            << c.name;
    }
}

TEST(SaveTypes, GivesTheNameTheTypesExtension)
{
    // The extension is added to the full name and replaces nothing: Notes.md becomes
    // Notes.md.textbundle, and the dot in "v1.2 draft" does not pass for an extension. A name
    // already ending in the type's own extension stays as it is, compared without regard to case,
    // as with Notes.TextBundle.
    const struct {
        QString path;
        ContentType type;
        QString expected;
    } cases[] = {
        {"/d/Notes", ContentType::textBundle, "/d/Notes.textbundle"},
        {"/d/Notes.md", ContentType::textBundle, "/d/Notes.md.textbundle"},
        {"/d/Notes.TextBundle", ContentType::textBundle, "/d/Notes.TextBundle"},
        {"/d/Pilot", ContentType::fountain, "/d/Pilot.fountain"},
        {"/d/Pilot.fountain", ContentType::fountain, "/d/Pilot.fountain"},
        {"/d/v1.2 draft", ContentType::markdown, "/d/v1.2 draft.md"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveTypes::withExtension(c.path, c.type).toStdString(), c.expected.toStdString());
}
