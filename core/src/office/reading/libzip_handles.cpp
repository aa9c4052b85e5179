/*
 * Turns the code of a libzip error into a short French phrase, grouping codes that mean the same
 * to a user under one wording.
 */
#include "office/reading/libzip_handles.h"

namespace zephane::office::detail {

// Reads only the ZIP code, not the system code the error may carry. The result is a string
// literal: it outlives the error and must not be freed.
const char* zip_cause(const zip_error_t* error) {
  switch (zip_error_code_zip(error)) {
    case ZIP_ER_CRC:
      return "somme de contrôle incorrecte";
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
      return "contenu chiffré par un mot de passe";
    case ZIP_ER_COMPNOTSUPP:
      return "méthode de compression non prise en charge";
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
      return "données compressées endommagées";
    case ZIP_ER_EOF:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
      return "archive tronquée";
    case ZIP_ER_NOZIP:
      return "ce n'est pas une archive ZIP";
    case ZIP_ER_INCONS:
      return "archive incohérente";
    case ZIP_ER_MULTIDISK:
      return "archive en plusieurs volumes";
    case ZIP_ER_MEMORY:
      return "mémoire insuffisante";
    case ZIP_ER_EXISTS:
      return "nom de fichier en double";
    case ZIP_ER_INVAL:
      return "nom de fichier invalide";
    default:
      return "erreur interne de la bibliothèque ZIP";
  }
}

}  // namespace zephane::office::detail
