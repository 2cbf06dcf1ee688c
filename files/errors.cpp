/*
 * Builds the Italian texts of file errors. SystemReason names an errno value, and FileError wraps
 * an action, a path and a reason in one sentence. PositionAt, PositionText and CharacterName say
 * where a text stops fitting its grammar and at which character.
 */
#include "files/errors.h"

#include <algorithm>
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
    // Per-process and system-wide limits share one text.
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
    // Any other value falls back to the C library's text, which need not be in Italian.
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
  // Whole mebibytes are shown in MB: 268435456 gives "256 MB", while 1000 gives "1000 byte".
  const std::string size =
      limit % kMB == 0 ? std::to_string(limit / kMB) + " MB" : std::to_string(limit) + " byte";
  return "il file supera il limite di " + size;
}

TTextPosition PositionAt(std::string_view text, size_t offset) {
  TTextPosition at;
  // An offset past the end gives the position just after the last byte.
  offset = std::min(offset, text.size());
  for (size_t i = 0; i < offset; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++at.Line;
      at.Column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++at.Column;  // continuation bytes belong to the character before
    }
  }
  return at;
}

std::string PositionText(const TTextPosition& position) {
  return "riga " + std::to_string(position.Line) + ", colonna " + std::to_string(position.Column);
}

std::string CharacterName(std::string_view text, size_t offset) {
  if (offset >= text.size()) return "la fine del file";
  const auto c = static_cast<unsigned char>(text[offset]);
  if (text.substr(offset).starts_with("\xEF\xBB\xBF"))
    return "un segno di ordine dei byte (BOM, U+FEFF) a metà del file: toglilo salvando il file "
           "in UTF-8 senza BOM";
  if (text.substr(offset).starts_with("\xEF\xBF\xBD"))
    return "un carattere illeggibile (U+FFFD): il file non è in UTF-8 o è danneggiato";
  // Control bytes are named by two hex digits: a tab gives "0x09".
  if (c < 32 || c == 127) {
    static const char* hex = "0123456789ABCDEF";
    return std::string("il carattere di controllo 0x") + hex[c >> 4] + hex[c & 15];
  }
  size_t end = offset + 1;
  // A lead byte takes up to three continuation bytes after it, so a multi-byte character is quoted
  // whole; a stray continuation byte is named by its value instead.
  if (c >= 0xC0)
    while (end < text.size() && end - offset < 4 &&
           (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
      ++end;
  else if (c >= 0x80)
    return "il byte 0x" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15] +
           ", che non è UTF-8";
  return "\"" + std::string(text.substr(offset, end - offset)) + "\"";
}

}  // namespace nastro
