#pragma once

#include "entry/CategoryCatalogue.h"
#include "entry/CategoryLayout.h"

#include <QList>

// A category as its file describes it: the catalogue row, written without what follows from the
// rest (the form class, the tabs and the delete and IDCARD lists, which are the tables of its
// pages), and the form. A row whose title is empty takes the form caption.
struct CategoryDescription {
    CategoryDef row;
    CategoryLayout layout;
};

// One function per file, code first.
CategoryDescription privateSectorManagers();        // c01
CategoryDescription ruralPracticalTalents();        // c02
CategoryDescription professionalTechnicalTalents(); // c03
CategoryDescription stateEnterpriseManagers();      // c04
CategoryDescription highlySkilledTalents();         // c05
CategoryDescription overseasTalents();              // c06
CategoryDescription innovationEntrepreneurs();      // c07
CategoryDescription socialWorkTalents();            // c08
CategoryDescription culturePublicityTalents();      // c09
CategoryDescription tourismTalents();               // c10
CategoryDescription lawyers();                      // c11
// Codes 12 to 14: menu entries only, no form.
QList<CategoryDef> menuOnlyCategories();

// The form of categories 8, 9 and 10, which differ only in the "从事职业（工种）" box (c08).
CategoryLayout socialWorkForm(const FieldDef &occupation);
// Every category, codes 1 to 14, completed as above.
const QList<CategoryDescription> &categoryDescriptions();

// What does not hold together in the descriptions, one line each: tab letters out of order, a
// page of no one shape or with an unmatched modifier, a control name used twice, a column missing
// from the write list, date checks that are not the date fields. Empty when all is well.
QStringList categoryProblems(const QList<CategoryDescription> &categories = categoryDescriptions());
