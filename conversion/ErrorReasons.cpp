// Error reasons and advice in the run's language (conversion/MessageLanguage), as CP932.
#include "conversion/ErrorReasons.h"

#include <cerrno>

#include "conversion/MessageLanguage.h"
#include "platform/SystemErrors.h"
#include "platform/Translate.h"

namespace runmsg {

namespace {

// The reasons said in the program's own words; nullptr for the others.
const char* OwnReason(int errorCode) {
    // Returns English marked for the catalog, still untranslated; Say translates it. Callers map
    // the code with CommonErrorNumber first.
    switch (errorCode) {
        case ENOENT:
            return N_("the file or folder does not exist");
        case EACCES:
        case EPERM:
            return N_("access is not permitted");
        case EISDIR:
            return N_("it is a folder, not a file");
        case ENOTDIR:
        // ENOTDIR and EEXIST share one reason, because each is reported here as a file standing
        // where a folder is needed.
        case EEXIST:
            return N_("a file of the same name exists and cannot become a folder");
        case ENOSPC:
            return N_("the disk is full");
        case EROFS:
            return N_("the place is read-only");
        case ENAMETOOLONG:
            return N_("the name is too long");
        case EMFILE:
        case ENFILE:
            return N_("too many files are open");
        case EBUSY:
            return N_("another program is using it");
        // ForbiddenNameError comes from platform/SystemErrors and is listed beside the errno
        // values.
        case ForbiddenNameError:
            return N_("the name is not allowed there");
        case EIO:
            return N_("an error occurred reading or writing the disk (I/O error)");
        // Any code not listed gets the system's own text in Reason.
        default:
            return nullptr;
    }
}

// The language is chosen in MessageLanguage, and the result is CP932.
std::string Say(const char* english) {
    return Text(english);
}

}  // namespace

std::string Reason(int errorCode) {
    errorCode = CommonErrorNumber(errorCode);
    // An own reason wins over the system text, for example ENOSPC gives "the disk is full" in the
    // run's language.
    if (const char* own = OwnReason(errorCode)) return Say(own);
    // Any other code falls back to the system's message, converted to CP932.
    return SystemErrorCp932(errorCode);
}

// The code is mapped with CommonErrorNumber before the switch, as in Reason, so the same causes
// match.
std::string WriteAdvice(int errorCode) {
    errorCode = CommonErrorNumber(errorCode);
    switch (errorCode) {
        case ENOSPC:
            return Say(N_("Make room on the disk, then convert again."));
        case EACCES:
        case EPERM:
        case EROFS:
            return Say(N_("Check that the folder can be written (permissions, not read-only)."));
        case ENAMETOOLONG:
            return Say(
                N_("The place (path) of the folder is too long. Convert in a shorter place."));
        case ENOTDIR:
        case EEXIST:
        // Writing to a name that is a folder is advised like a name clash, namely to move or
        // rename it.
        case EISDIR:
            return Say(N_("Move or rename the file or folder of that name, then convert again."));
        case EMFILE:
        case ENFILE:
            return Say(N_("Close other programs, then convert again."));
        case EBUSY:
            return Say(N_("Close the program that has the file open, then convert again."));
        case ForbiddenNameError:
            return Say(
                N_("Choose a folder whose name has none of the characters \\ / : * ? \" < > | "
                   "and is no name the system keeps for itself (CON, NUL, ...)."));
        // ENOENT and the codes not listed get the general advice.
        default:
            return Say(N_("Check the disk and the folder, then convert again."));
    }
}

std::string ReadAdvice(int errorCode) {
    errorCode = CommonErrorNumber(errorCode);
    // ENOSPC, EROFS, ENOTDIR and ForbiddenNameError have no case here and get the default advice
    // when reading.
    switch (errorCode) {
        case ENOENT:
            return Say(N_("Check that the file is in that place."));
        case EACCES:
        case EPERM:
            return Say(N_("Check that you may read the file."));
        case EISDIR:
            // For reading, EISDIR means the chosen path was a folder.
            return Say(N_("Choose an scd file inside the folder."));
        case ENAMETOOLONG:
            return Say(
                N_("The place (path) of the file is too long. Move it to a shorter place, then "
                   "convert it."));
        case EMFILE:
        case ENFILE:
            return Say(N_("Close other programs, then convert again."));
        case EBUSY:
            return Say(N_("Close the program that has the file open, then convert again."));
        default:
            return Say(N_("Check the file and the disk, then convert again."));
    }
}

}  // namespace runmsg
