/*
 * Keeps the back-office link's settings in one object for the whole process, filled from macros
 * that each fall back to a default when the build defines none.
 */
#include "backoffice/ConfigRetaguarda.h"

#ifndef TAVERNEL_RETAGUARDA_PRODUCAO
#define TAVERNEL_RETAGUARDA_PRODUCAO "https://retaguarda.tavernel.example/"
#endif
#ifndef TAVERNEL_RETAGUARDA_HOMOLOGACAO
#define TAVERNEL_RETAGUARDA_HOMOLOGACAO "https://homologacao.retaguarda.tavernel.example"
#endif
#ifndef TAVERNEL_RETAGUARDA_CLOUDFRONT
#define TAVERNEL_RETAGUARDA_CLOUDFRONT "https://cdn.retaguarda.tavernel.example"
#endif
#ifndef TAVERNEL_NOME_FIRMA
#define TAVERNEL_NOME_FIRMA "Tavernel Sistemas"
#endif

TConfigRetaguarda& ConfigRetaguarda() {
    // Built on the first call; later calls share it.
    static TConfigRetaguarda c{TAVERNEL_RETAGUARDA_PRODUCAO, TAVERNEL_RETAGUARDA_HOMOLOGACAO,
                               TAVERNEL_RETAGUARDA_CLOUDFRONT, TAVERNEL_NOME_FIRMA};
    return c;
}
