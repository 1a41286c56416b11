// The offer to open the maker's page of solutions after a failure.
#pragma once

#include <QString>

/// The solutions page on the maker's web host, in the given language.
QString SolutionsPageAddress(int language);

/// For kinds 0 to 2 asks the question text (a confirmation with Yes, No and Cancel,
/// through the shared translator); Yes opens the solutions page in the active language.
/// True for Yes, No and kinds of 3 and more (asked nothing); false for Cancel or closing
/// the box, which tells the caller that the user wants to stop.
bool OfferSolutionsPage(quint32 kind, const QString& text);
