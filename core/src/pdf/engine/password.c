/* Encrypted documents anyone can open. MuPDF tries the empty password as the
 * user and the owner password, but it refuses an empty owner password when
 * the user password is not empty, which the standard accepts (readers try
 * the owner password first), and it takes a /Length missing or wrong for
 * what the standard defaults to, so the empty user password of such a file
 * fails. Both are tried here before the document counts as protected. */

#include <string.h>

#include "internal.h"

/* The padding of passwords, from the standard. */
static const unsigned char padding[32] = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

/* The user password, padded, that the empty owner password gives
   (revisions 2 to 4). */
static void user_password_of_empty_owner(fz_context *ctx, pdf_crypt *crypt,
                                         unsigned char user[32]) {
  int revision = pdf_crypt_revision(ctx, crypt);
  int n = revision == 2 ? 5 : fz_clampi(pdf_crypt_length(ctx, crypt) / 8, 5, 16);
  unsigned char key[16];
  fz_md5 md5;
  fz_md5_init(&md5);
  fz_md5_update(&md5, padding, 32);
  fz_md5_final(&md5, key);
  if (revision >= 3) {
    for (int i = 0; i < 50; i++) {
      fz_md5_init(&md5);
      fz_md5_update(&md5, key, (size_t)n);
      fz_md5_final(&md5, key);
    }
  }
  memcpy(user, pdf_crypt_owner_password(ctx, crypt), 32);
  for (int round = revision == 2 ? 0 : 19; round >= 0; round--) {
    unsigned char turned[16];
    for (int i = 0; i < n; i++) turned[i] = key[i] ^ (unsigned char)round;
    fz_arc4 arc4;
    fz_arc4_init(&arc4, turned, (size_t)n);
    fz_arc4_encrypt(&arc4, user, user, 32);
  }
}

/* The padded password without its padding, as UTF-8 from PDFDocEncoding. */
static void unpadded_utf8(const unsigned char padded[32], char out[32 * 3 + 1]) {
  int length = 32;
  for (int k = 0; k <= 32; k++) {
    if (memcmp(padded + k, padding, (size_t)(32 - k)) == 0) {
      length = k;
      break;
    }
  }
  char *end = out;
  for (int i = 0; i < length; i++) {
    end += fz_runetochar(end, fz_unicode_from_pdf_doc_encoding[padded[i]]);
  }
  *end = '\0';
}

/* Whether the file key MuPDF holds decrypts /Perms of the encryption
   dictionary (revisions 5 and 6). */
static int key_opens_perms(fz_context *ctx, pdf_document *pdf) {
  pdf_obj *perms = pdf_dict_getp(ctx, pdf_trailer(ctx, pdf), "Encrypt/Perms");
  if (!pdf_is_string(ctx, perms) || pdf_to_str_len(ctx, perms) < 16) return 0;
  unsigned char iv[16] = {0};
  unsigned char plain[16];
  fz_aes aes;
  if (fz_aes_setkey_dec(&aes, pdf_crypt_key(ctx, pdf->crypt), 256) != 0) return 0;
  fz_aes_crypt_cbc(&aes, FZ_AES_DECRYPT, 16, iv, (const unsigned char *)pdf_to_str_buf(ctx, perms),
                   plain);
  return memcmp(plain + 9, "adb", 3) == 0;
}

static int opens_with_empty_owner(fz_context *ctx, pdf_document *pdf) {
  int revision = pdf_crypt_revision(ctx, pdf->crypt);
  if (revision >= 2 && revision <= 4) {
    unsigned char user[32];
    char password[32 * 3 + 1];
    user_password_of_empty_owner(ctx, pdf->crypt, user);
    unpadded_utf8(user, password);
    return pdf_authenticate_password(ctx, pdf, password) != 0;
  }
  if (revision == 5 || revision == 6) {
    /* Tried last, the empty owner password leaves its file key in place
       when it matches. */
    (void)pdf_authenticate_password(ctx, pdf, "");
    return key_opens_perms(ctx, pdf);
  }
  return 0;
}

/* Whether another key length, given in place of /Length, opens the document
   with the empty user password (RC4 with a key of variable length). The
   handler that does is kept. */
static int opens_with_other_length(fz_context *ctx, pdf_document *pdf) {
  if (pdf_crypt_version(ctx, pdf->crypt) != 2) return 0;
  pdf_obj *trailer = pdf_trailer(ctx, pdf);
  pdf_obj *encrypt = pdf_dict_get(ctx, trailer, PDF_NAME(Encrypt));
  if (!pdf_is_dict(ctx, encrypt)) return 0;
  int current = pdf_crypt_length(ctx, pdf->crypt);
  for (int length = 128; length >= 40; length -= 8) {
    if (length == current) continue;
    pdf_obj *copy = pdf_copy_dict(ctx, encrypt);
    pdf_crypt *other = NULL;
    fz_var(other);
    fz_try(ctx) {
      pdf_dict_put_int(ctx, copy, PDF_NAME(Length), length);
      other = pdf_new_crypt(ctx, copy, pdf_dict_get(ctx, trailer, PDF_NAME(ID)));
    }
    fz_always(ctx) { pdf_drop_obj(ctx, copy); }
    fz_catch(ctx) {
      if (fz_caught(ctx) != FZ_ERROR_GENERIC) fz_rethrow(ctx);
      continue;
    }
    pdf_crypt *own = pdf->crypt;
    pdf->crypt = other;
    if (pdf_authenticate_password(ctx, pdf, "")) {
      pdf_drop_crypt(ctx, own);
      return 1;
    }
    pdf->crypt = own;
    pdf_drop_crypt(ctx, other);
  }
  return 0;
}

/* Whether the crypt filter `key` of the encryption dictionary leaves what it
   applies to as it is: absent, it is the identity filter. */
static int identity_filter(fz_context *ctx, pdf_obj *encrypt, pdf_obj *key) {
  pdf_obj *filter = pdf_dict_get(ctx, encrypt, key);
  return filter == NULL || pdf_name_eq(ctx, filter, PDF_NAME(Identity));
}

/* Whether only the embedded files are encrypted (crypt filters of version 4
   and later): the pages, their streams and strings, read without any key, as
   other readers read them. */
static int only_attachments_encrypted(fz_context *ctx, pdf_document *pdf) {
  pdf_obj *encrypt = pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Encrypt));
  if (!pdf_is_dict(ctx, encrypt) || pdf_dict_get_int(ctx, encrypt, PDF_NAME(V)) < 4) return 0;
  return identity_filter(ctx, encrypt, PDF_NAME(StmF)) &&
         identity_filter(ctx, encrypt, PDF_NAME(StrF));
}

int zpe_opens_without_password(fz_context *ctx, pdf_document *pdf) {
  if (!pdf_needs_password(ctx, pdf)) return 1;
  return opens_with_empty_owner(ctx, pdf) || opens_with_other_length(ctx, pdf) ||
         only_attachments_encrypted(ctx, pdf);
}
