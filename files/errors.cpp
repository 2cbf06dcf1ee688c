#include "files/errors.h"

#include <cerrno>
#include <cstring>

namespace nastro {

std::string SystemReason(int err) {
  switch (err) {
    case ENOENT:
      return "file o cartella inesistente";
    case EACCES:
      return "permesso negato";
    case EPERM:
      return "operazione non permessa";
    case EISDIR:
      return "è una cartella";
    case ENOTDIR:
      return "una parte del percorso non è una cartella";
    case ENOSPC:
      return "spazio su disco esaurito";
    case EDQUOT:
      return "quota del disco superata";
    case EROFS:
      return "il disco è di sola lettura";
    case ENAMETOOLONG:
      return "nome del file troppo lungo";
    case ELOOP:
      return "troppi collegamenti simbolici";
    case EMFILE:
    case ENFILE:
      return "troppi file aperti";
    case EFBIG:
      return "file troppo grande";
    case EIO:
      return "errore di lettura o scrittura sul dispositivo";
    case ENOMEM:
      return "memoria insufficiente";
    case EBUSY:
      return "risorsa occupata";
    case ETXTBSY:
      return "file in uso";
    case EXDEV:
      return "il file si trova su un altro disco";
    case EINVAL:
      return "argomento non valido";
    default:
      return std::strerror(err);
  }
}

TNastroError FileError(std::string_view action, std::string_view path, int err) {
  return FileError(action, path, SystemReason(err));
}

TNastroError FileError(std::string_view action, std::string_view path, std::string_view reason) {
  std::string text = "Impossibile ";
  text += action;
  text += " il file \"";
  text += path;
  text += "\": ";
  text += reason;
  text += '.';
  return TNastroError(text);
}

std::string TooLargeReason(uint64_t limit) {
  constexpr uint64_t kMB = uint64_t{1} << 20;
  const std::string size =
      limit % kMB == 0 ? std::to_string(limit / kMB) + " MB" : std::to_string(limit) + " byte";
  return "il file supera il limite di " + size;
}

}  // namespace nastro
