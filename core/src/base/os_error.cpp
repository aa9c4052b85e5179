#include "zephane/os_error.h"

#include <cerrno>
#include <string_view>

namespace zephane {

namespace {

std::string_view french_description(int error_number) {
  switch (error_number) {
    case ENOENT:
      return "aucun fichier ou dossier de ce nom";
    case EACCES:
      return "permission refusée";
    case EPERM:
      return "opération non permise";
    case EEXIST:
      return "le fichier existe déjà";
    case EISDIR:
      return "c'est un dossier";
    case ENOTDIR:
      return "un élément du chemin n'est pas un dossier";
    case ENOTEMPTY:
      return "le dossier n'est pas vide";
    case ENOSPC:
      return "plus de place sur le disque";
    case EDQUOT:
      return "quota de disque dépassé";
    case EROFS:
      return "système de fichiers en lecture seule";
    case ENAMETOOLONG:
      return "nom de fichier trop long";
    case ELOOP:
      return "trop de liens symboliques";
    case EMFILE:
    case ENFILE:
      return "trop de fichiers ouverts";
    case EFBIG:
      return "fichier trop volumineux";
    case EIO:
      return "erreur d'entrée-sortie";
    case EBUSY:
      return "périphérique ou ressource occupé";
    case ETXTBSY:
      return "fichier occupé";
    case EXDEV:
      return "lien entre périphériques différents";
    case EINVAL:
      return "argument invalide";
    case ENXIO:
      return "périphérique ou adresse inexistant";
    case ENODEV:
      return "périphérique inexistant";
    case EAGAIN:
      return "ressource temporairement indisponible";
    case ENOMEM:
      return "mémoire insuffisante";
    case EOPNOTSUPP:
      return "opération non prise en charge";
    case EINTR:
      return "appel système interrompu";
    case EBADF:
      return "descripteur de fichier invalide";
    case ESTALE:
      return "descripteur de fichier NFS périmé";
    default:
      return "erreur du système";
  }
}

}  // namespace

std::string os_error_text(int error_number) {
  return std::string(french_description(error_number)) + " (os error " +
         std::to_string(error_number) + ")";
}

}  // namespace zephane
