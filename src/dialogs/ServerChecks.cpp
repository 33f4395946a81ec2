/*
 * Converts a directory list's path to native separators and 8-bit encoding, adding a trailing
 * separator.
 */
#include "dialogs/ServerChecks.h"

#include "dialogs/DialogText.h"
#include "dialogs/DirectoryList.h"
#include "files/ProgramSettings.h"

#include <QDir>

namespace routelet {

std::string ServerPathOf(const DirectoryList& list) {
    return WithDirectorySeparator(pathFromQt(QDir::toNativeSeparators(list.path())));
}

}  // namespace routelet
