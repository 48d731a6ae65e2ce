/*
 * Maps the tax rates of TIBPT to the columns of table ibpt, keyed by the NCM text itself, and
 * enters the class in the registry by name.
 */
#include "records/ucIBPT.h"

#include "persistence/ucEntityDecl.h"

TAVERNEL_CLASS_INFO(TIBPT, "ucIBPT") {
    return {{TableName("ibpt"), KeyField("NCM")},
            {
                PROP(ibpt_ds_ncm, FieldName("NCM")),
                PROP(ibpt_vl_pr_nacional, FieldName("ALIQNAC")),
                PROP(ibpt_vl_pr_importacao, FieldName("ALIQIMP")),
                PROP(ibpt_vl_pr_estadual, FieldName("ALIQESTADUAL")),
                PROP(ibpt_vl_pr_municipal, FieldName("ALIQMUNICIPAL")),
            }};
}

void RegistrarIBPT() {
    rtti::RegisterClass(TIBPT::ClassInfo());
}
