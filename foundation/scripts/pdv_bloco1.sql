-- Point-of-sale catalogue, block 1 (counter IDSCRIPTPDV of empresa), entries 0 to 471.
--
-- One entry per line "--@ <number> <kind> [<object>]"; the entry's text is every line after it up to the
-- next such line, sent to the server as it stands (no lines: an empty text). The number is the entry's
-- position and never changes: the counter in empresa records how far each database has got.
-- "--@= " in place of "--@ " marks an entry that does what the other programs of the family do at that
-- number. Every other entry is held only by its number: its text stands in for a statement
-- this program does not carry ("SELECT NULL /* ... */" changes nothing; a function body of its own is
-- created only where the database has none), and the counter that those programs share never moves over it.
--@ 0 add-column
SELECT NULL /* add-column */
--@ 1 add-column
SELECT NULL /* add-column */
--@ 2 firebird
CREATE GENERATOR GEN_VALE_FUNCIONARIO_ID
--@ 3 add-column
SELECT NULL /* add-column */
--@ 4 alter-type
SELECT NULL /* alter-type */
--@ 5 add-constraint
SELECT NULL /* add-constraint */
--@ 6 add-column
SELECT CAST(NULL AS SIM_NAO) /* add-column of a named type */
--@ 7 add-column
SELECT NULL /* add-column */
--@ 8 create-table vale_funcionario
SELECT NULL /* create-table vale_funcionario */
--@ 9 create-index
SELECT NULL /* create-index */
--@ 10 add-column
SELECT NULL /* add-column */
--@ 11 add-column
SELECT NULL /* add-column */
--@ 12 firebird
SET GENERATOR GEN_LOGECF_ID TO 0
--@ 13 add-column
SELECT NULL /* add-column */
--@ 14 add-column
SELECT NULL /* add-column */
--@ 15 create-table LOGECF
SELECT NULL /* create-table LOGECF */
--@ 16 alter-type
SELECT NULL /* alter-type */
--@ 17 add-column
SELECT NULL /* add-column */
--@ 18 add-constraint
SELECT NULL /* add-constraint */
--@ 19 add-column
SELECT CAST(NULL AS CHAR_3) /* add-column of a named type */
--@ 20 firebird
CREATE OR ALTER TRIGGER IBPT_BI FOR IBPT
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN
    NEW.CODIGO = GEN_ID(GEN_IBPT_ID, 1);
END
--@ 21 add-column
SELECT NULL /* add-column */
--@ 22 add-column
SELECT NULL /* add-column */
--@ 23 update-rows
SELECT NULL /* update-rows */
--@ 24 add-column
SELECT NULL /* add-column */
--@ 25 create-table ibpt
SELECT NULL /* create-table ibpt */
--@ 26 add-column
SELECT NULL /* add-column */
--@ 27 create-index
SELECT NULL /* create-index */
--@ 28 alter-type
SELECT NULL /* alter-type */
--@ 29 firebird
CREATE GENERATOR GEN_CLIENTES_PRAZO_ID
--@ 30 add-column
SELECT NULL /* add-column */
--@ 31 add-constraint
SELECT NULL /* add-constraint */
--@ 32 default-not-null
SELECT NULL /* default-not-null */
--@ 33 add-column
SELECT NULL /* add-column */
--@ 34 add-column
SELECT CAST(NULL AS VARCHAR_20) /* add-column of a named type */
--@ 35 add-column
SELECT NULL /* add-column */
--@ 36 create-table clientes_prazo
SELECT NULL /* create-table clientes_prazo */
--@ 37 add-column
SELECT NULL /* add-column */
--@ 38 firebird
SET GENERATOR GEN_CLIENTES_PRODUTOS_ID TO 0
--@ 39 add-column
SELECT NULL /* add-column */
--@ 40 alter-type
SELECT NULL /* alter-type */
--@ 41 add-column
SELECT NULL /* add-column */
--@ 42 add-column
SELECT NULL /* add-column */
--@ 43 create-table CLIENTES_PRODUTOS
SELECT NULL /* create-table CLIENTES_PRODUTOS */
--@ 44 add-constraint
SELECT NULL /* add-constraint */
--@ 45 add-column
SELECT NULL /* add-column */
--@ 46 firebird CHAR_10
CREATE DOMAIN CHAR_10 AS CHAR(10) CHARACTER SET WIN1252
--@ 47 create-index
SELECT NULL /* create-index */
--@ 48 add-column
SELECT CAST(NULL AS CHAR_1) /* add-column of a named type */
--@ 49 add-column
SELECT NULL /* add-column */
--@ 50 add-column
SELECT NULL /* add-column */
--@ 51 add-column
SELECT NULL /* add-column */
--@ 52 create-table BOMBAS_REDUCAOZ
SELECT NULL /* create-table BOMBAS_REDUCAOZ */
--@ 53 alter-type
SELECT NULL /* alter-type */
--@ 54 add-column
SELECT NULL /* add-column */
--@ 55 firebird
CREATE GENERATOR GEN_BOMBAS_SUBSTITUICAO_ID
--@ 56 drop-column
SELECT NULL /* drop-column */
--@ 57 add-column
SELECT NULL /* add-column */
--@ 58 add-constraint
SELECT NULL /* add-constraint */
--@ 59 add-column
SELECT NULL /* add-column */
--@ 60 add-column
SELECT CAST(NULL AS VARCHAR_10) /* add-column of a named type */
--@ 61 add-column
SELECT NULL /* add-column */
--@ 62 create-table bombas_substituicao
SELECT NULL /* create-table bombas_substituicao */
--@ 63 firebird
SET GENERATOR GEN_CONFIGPAF_ID TO 0
--@ 64 add-column
SELECT NULL /* add-column */
--@ 65 alter-type
SELECT NULL /* alter-type */
--@ 66 create-index
SELECT NULL /* create-index */
--@ 67 add-column
SELECT NULL /* add-column */
--@ 68 add-column
SELECT NULL /* add-column */
--@ 69 add-constraint
SELECT NULL /* add-constraint */
--@ 70 add-column
SELECT NULL /* add-column */
--@ 71 create-table CONFIGPAF
SELECT NULL /* create-table CONFIGPAF */
--@ 72 firebird
CREATE OR ALTER TRIGGER REGISTROS_PAF_BI FOR REGISTROS_PAF
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN
    NEW.CODIGO = GEN_ID(GEN_REGISTROS_PAF_ID, 1);
END
--@ 73 add-column
SELECT NULL /* add-column */
--@ 74 add-column
SELECT CAST(NULL AS VARCHAR_50) /* add-column of a named type */
--@ 75 update-rows
SELECT NULL /* update-rows */
--@ 76 create-sequence nfce_nfc_cd_nfce_seq
SELECT NULL /* create-sequence nfce_nfc_cd_nfce_seq */
--@ 77 drop-constraint
SELECT NULL /* drop-constraint */
--@ 78 set-sequence
SELECT NULL /* set-sequence */
--@ 79 add-column
SELECT NULL /* add-column */
--@ 80 alter-type
SELECT NULL /* alter-type */
--@= 81 add-column empresa
ALTER TABLE empresa ADD USA_CONEXAO_MORAVEN_WEB char(1)
--@ 82 add-column
SELECT NULL /* add-column */
--@ 83 add-column
SELECT NULL /* add-column */
--@ 84 create-table REGISTROS_PAF
SELECT NULL /* create-table REGISTROS_PAF */
--@ 85 firebird
CREATE GENERATOR GEN_CEP_ID
--@ 86 add-column
SELECT NULL /* add-column */
--@ 87 add-constraint
SELECT NULL /* add-constraint */
--@ 88 add-column
SELECT NULL /* add-column */
--@ 89 create-index
SELECT NULL /* create-index */
--@ 90 add-column
SELECT NULL /* add-column */
--@ 91 add-column
SELECT CAST(NULL AS CHAR_2) /* add-column of a named type */
--@ 92 alter-type
SELECT NULL /* alter-type */
--@ 93 add-column
SELECT NULL /* add-column */
--@ 94 firebird
SET GENERATOR GEN_RESTAURANTE_ID TO 0
--@ 95 create-table cep
SELECT NULL /* create-table cep */
--@ 96 add-column
SELECT NULL /* add-column */
--@ 97 add-column
SELECT NULL /* add-column */
--@ 98 add-column
SELECT NULL /* add-column */
--@ 99 add-constraint
SELECT NULL /* add-constraint */
--@ 100 default-not-null
SELECT NULL /* default-not-null */
--@ 101 firebird
CREATE OR ALTER TRIGGER RESTAURANTE_ITENS_BI FOR RESTAURANTE_ITENS
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN
    NEW.CODIGO = GEN_ID(GEN_RESTAURANTE_ITENS_ID, 1);
END
--@ 102 add-column
SELECT NULL /* add-column */
--@ 103 create-table restaurante
SELECT NULL /* create-table restaurante */
--@ 104 add-column
SELECT NULL /* add-column */
--@ 105 alter-type
SELECT NULL /* alter-type */
--@ 106 add-column
SELECT CAST(NULL AS VARCHAR_60) /* add-column of a named type */
--@ 107 add-column
SELECT NULL /* add-column */
--@ 108 create-index
SELECT NULL /* create-index */
--@ 109 add-column
SELECT NULL /* add-column */
--@ 110 firebird
CREATE GENERATOR GEN_RESTAURANTE_ITENS_CANCELADOS_ID
--@ 111 add-column
SELECT NULL /* add-column */
--@ 112 create-table restaurante_itens
SELECT NULL /* create-table restaurante_itens */
--@ 113 add-column
SELECT NULL /* add-column */
--@ 114 add-constraint
SELECT NULL /* add-constraint */
--@ 115 add-column
SELECT NULL /* add-column */
--@ 116 alter-type
SELECT NULL /* alter-type */
--@ 117 add-column
SELECT NULL /* add-column */
--@ 118 firebird
SET GENERATOR GEN_RESTAURANTE_TRANSFERENCIA_ID TO 0
--@ 119 add-column
SELECT NULL /* add-column */
--@ 120 add-column
SELECT CAST(NULL AS SIM_NAO) /* add-column of a named type */
--@ 121 create-table RESTAURANTE_ITENS_CANCELADOS
SELECT NULL /* create-table RESTAURANTE_ITENS_CANCELADOS */
--@ 122 add-column
SELECT NULL /* add-column */
--@ 123 add-column
SELECT NULL /* add-column */
--@ 124 create-index
SELECT NULL /* create-index */
--@ 125 add-constraint
SELECT NULL /* add-constraint */
--@ 126 add-column
SELECT NULL /* add-column */
--@ 127 firebird
CREATE OR ALTER TRIGGER DESCONTINUIDADE_ENCERRANTE_BI FOR DESCONTINUIDADE_ENCERRANTE
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN
    NEW.CODIGO = GEN_ID(GEN_DESCONTINUIDADE_ENCERRANTE_ID, 1);
END
--@ 128 alter-type
SELECT NULL /* alter-type */
--@ 129 add-column
SELECT NULL /* add-column */
--@= 130 add-column empresa
ALTER TABLE empresa ADD VERSAO_MORAVENPDV varchar(7)
--@ 131 update-rows
SELECT NULL /* update-rows */
--@ 132 create-table RESTAURANTE_TRANSFERENCIA
SELECT NULL /* create-table RESTAURANTE_TRANSFERENCIA */
--@ 133 add-column
SELECT NULL /* add-column */
--@ 134 add-column
SELECT NULL /* add-column */
--@ 135 add-column
SELECT CAST(NULL AS CHAR_3) /* add-column of a named type */
--@ 136 firebird
CREATE GENERATOR GEN_PRODUTOS_INSUMOS_ID
--@ 137 add-column
SELECT NULL /* add-column */
--@ 138 add-column
SELECT NULL /* add-column */
--@ 139 create-table descontinuidade_encerrante
SELECT NULL /* create-table descontinuidade_encerrante */
--@ 140 add-constraint
SELECT NULL /* add-constraint */
--@ 141 add-column
SELECT NULL /* add-column */
--@ 142 alter-type
SELECT NULL /* alter-type */
--@= 143 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD HSMOV time
--@= 144 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD DATAEMISSAO date
--@ 145 add-column
SELECT NULL /* add-column */
--@ 146 firebird
SET GENERATOR GEN_PAFECF_A2_ID TO 0
--@ 147 add-column
SELECT NULL /* add-column */
--@ 148 create-index
SELECT NULL /* create-index */
--@ 149 add-column
SELECT NULL /* add-column */
--@ 150 add-column
SELECT CAST(NULL AS VARCHAR_20) /* add-column of a named type */
--@ 151 create-table produtos_insumos
SELECT NULL /* create-table produtos_insumos */
--@ 152 add-column
SELECT NULL /* add-column */
--@ 153 add-column
SELECT NULL /* add-column */
--@ 154 add-constraint
SELECT NULL /* add-constraint */
--@ 155 alter-type
SELECT NULL /* alter-type */
--@ 156 firebird
CREATE OR ALTER TRIGGER AFERICAO_BI FOR AFERICAO
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN
    NEW.CODIGO = GEN_ID(GEN_AFERICAO_ID, 1);
END
--@ 157 add-column
SELECT NULL /* add-column */
--@ 158 add-column
SELECT NULL /* add-column */
--@ 159 create-table pafecf_a2
SELECT NULL /* create-table pafecf_a2 */
--@ 160 add-column
SELECT NULL /* add-column */
--@ 161 add-column
SELECT NULL /* add-column */
--@ 162 add-column
SELECT CAST(NULL AS CHAR_1) /* add-column of a named type */
--@ 163 firebird
CREATE GENERATOR GEN_NFCE_ID
--@ 164 add-column
SELECT NULL /* add-column */
--@ 165 create-index
SELECT NULL /* create-index */
--@ 166 alter-type
SELECT NULL /* alter-type */
--@ 167 add-constraint
SELECT NULL /* add-constraint */
--@ 168 default-not-null
SELECT NULL /* default-not-null */
--@ 169 add-column
SELECT NULL /* add-column */
--@ 170 create-table afericao
SELECT NULL /* create-table afericao */
--@= 171 add-column sangria_caixa
ALTER TABLE SANGRIA_CAIXA ADD SAN_DS_COO Char_8
--@ 172 add-column
SELECT NULL /* add-column */
--@ 173 add-column
SELECT NULL /* add-column */
--@ 174 firebird
SET GENERATOR GEN_CONCENTRADOR_ID TO 0
--@ 175 add-column
SELECT NULL /* add-column */
--@ 176 drop-column
SELECT NULL /* drop-column */
--@ 177 add-column
SELECT NULL /* add-column */
--@ 178 firebird nfce
CREATE TABLE NFCE (
  NFC_CD_NFCE INTEGER NOT NULL,
  NFC_DS_CHAVE VARCHAR(44),
  NFC_TX_XML BLOB SUB_TYPE 1 SEGMENT SIZE 80
)
--@ 179 add-column
SELECT CAST(NULL AS VARCHAR_10) /* add-column of a named type */
--@ 180 alter-type
SELECT NULL /* alter-type */
--@ 181 add-column
SELECT NULL /* add-column */
--@ 182 add-constraint
SELECT NULL /* add-constraint */
--@ 183 firebird PEDIDO_ENVIADO
CREATE DOMAIN PEDIDO_ENVIADO AS CHAR(1) CHARACTER SET WIN1252 DEFAULT 'N'
--@ 184 add-column
SELECT NULL /* add-column */
--@ 185 update-rows
SELECT NULL /* update-rows */
--@ 186 add-column
SELECT NULL /* add-column */
--@ 187 create-index
SELECT NULL /* create-index */
--@ 188 add-column
SELECT NULL /* add-column */
--@ 189 create-table concentrador
SELECT NULL /* create-table concentrador */
--@ 190 add-column
SELECT NULL /* add-column */
--@ 191 firebird
CREATE OR ALTER TRIGGER PRODUTO_SUB_GRUPO_BI FOR PRODUTO_SUB_GRUPO
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN
    NEW.CODIGO = GEN_ID(GEN_PRODUTO_SUB_GRUPO_ID, 1);
END
--@ 192 add-column
SELECT NULL /* add-column */
--@ 193 alter-type
SELECT NULL /* alter-type */
--@ 194 add-column
SELECT CAST(NULL AS VARCHAR_50) /* add-column of a named type */
--@ 195 add-column
SELECT NULL /* add-column */
--@ 196 add-constraint
SELECT NULL /* add-constraint */
--@ 197 add-column
SELECT NULL /* add-column */
--@ 198 create-table produto_sub_grupo
SELECT NULL /* create-table produto_sub_grupo */
--@ 199 add-column
SELECT NULL /* add-column */
--@ 200 firebird
CREATE GENERATOR GEN_DESCONTO_FIDELIDADE_ID
--@ 201 add-column
SELECT NULL /* add-column */
--@ 202 add-column
SELECT NULL /* add-column */
--@ 203 alter-type
SELECT NULL /* alter-type */
--@ 204 add-column
SELECT NULL /* add-column */
--@ 205 create-index
SELECT NULL /* create-index */
--@ 206 create-table desconto_fidelidade
SELECT NULL /* create-table desconto_fidelidade */
--@ 207 add-column
SELECT CAST(NULL AS CHAR_2) /* add-column of a named type */
--@ 208 add-column
SELECT NULL /* add-column */
--@ 209 add-constraint
SELECT NULL /* add-constraint */
--@ 210 firebird
SET GENERATOR GEN_CLIENTE_PREMIACAO_ID TO 0
--@ 211 add-column
SELECT NULL /* add-column */
--@ 212 add-column
SELECT NULL /* add-column */
--@ 213 add-column
SELECT NULL /* add-column */
--@ 214 create-table cliente_premiacao
SELECT NULL /* create-table cliente_premiacao */
--@ 215 alter-type
SELECT NULL /* alter-type */
--@ 216 firebird
CREATE OR ALTER TRIGGER ECF_PRAZO_BI FOR ECF_PRAZO
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN
    NEW.CODIGO = GEN_ID(GEN_ECF_PRAZO_ID, 1);
END
--@ 217 add-column
SELECT NULL /* add-column */
--@ 218 add-column
SELECT NULL /* add-column */
--@ 219 add-column
SELECT CAST(NULL AS VARCHAR_60) /* add-column of a named type */
--@ 220 add-constraint
SELECT NULL /* add-constraint */
--@ 221 add-column
SELECT NULL /* add-column */
--@ 222 add-column
SELECT NULL /* add-column */
--@ 223 create-table ecf_prazo
SELECT NULL /* create-table ecf_prazo */
--@ 224 create-index
SELECT NULL /* create-index */
--@ 225 firebird
CREATE GENERATOR GEN_ALTERACAO_PRECO_CARTAO_ID
--@ 226 add-column
SELECT NULL /* add-column */
--@ 227 alter-type
SELECT NULL /* alter-type */
--@ 228 add-column
SELECT NULL /* add-column */
--@ 229 add-column
SELECT NULL /* add-column */
--@ 230 add-column
SELECT NULL /* add-column */
--@ 231 create-table alteracao_preco_cartao
SELECT NULL /* create-table alteracao_preco_cartao */
--@ 232 firebird
SET GENERATOR GEN_POS_ID TO 0
--@ 233 add-column
SELECT CAST(NULL AS SIM_NAO) /* add-column of a named type */
--@ 234 update-rows
SELECT NULL /* update-rows */
--@ 235 add-constraint
SELECT NULL /* add-constraint */
--@ 236 default-not-null
SELECT NULL /* default-not-null */
--@ 237 drop-view
SELECT NULL /* drop-view */
--@ 238 create-sequence vale_cliente
SELECT NULL /* create-sequence vale_cliente */
--@ 239 drop-constraint
SELECT NULL /* drop-constraint */
--@ 240 set-sequence
SELECT NULL /* set-sequence */
--@ 241 drop-table
SELECT NULL /* drop-table */
--@ 242 alter-column
SELECT NULL /* alter-column */
--@ 243 add-column
SELECT NULL /* add-column */
--@ 244 add-column
SELECT NULL /* add-column */
--@ 245 add-column
SELECT NULL /* add-column */
--@ 246 alter-type
SELECT NULL /* alter-type */
--@ 247 add-column
SELECT NULL /* add-column */
--@ 248 firebird
CREATE OR ALTER TRIGGER PAFECF_BLOCOXREDUCAOZ_BI FOR PAFECF_BLOCOXREDUCAOZ
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN
    NEW.CODIGO = GEN_ID(GEN_PAFECF_BLOCOXREDUCAOZ_ID, 1);
END
--@ 249 create-table pos
SELECT NULL /* create-table pos */
--@ 250 create-index
SELECT NULL /* create-index */
--@ 251 add-column
SELECT NULL /* add-column */
--@ 252 add-column
SELECT NULL /* add-column */
--@ 253 add-constraint
SELECT NULL /* add-constraint */
--@ 254 add-column
SELECT CAST(NULL AS CHAR_3) /* add-column of a named type */
--@ 255 add-column
SELECT NULL /* add-column */
--@ 256 add-column
SELECT NULL /* add-column */
--@ 257 firebird
CREATE GENERATOR GEN_PAFECF_BLOCOXESTOQUE_ID
--@ 258 firebird PAFECF_BLOCOXREDUCAOZ
CREATE TABLE PAFECF_BLOCOXREDUCAOZ (
  CODIGO INTEGER NOT NULL,
  DATA DATE,
  XML BLOB SUB_TYPE 1 SEGMENT SIZE 80
)
--@ 259 alter-type
SELECT NULL /* alter-type */
--@ 260 add-column
SELECT NULL /* add-column */
--@ 261 add-column
SELECT NULL /* add-column */
--@ 262 add-column
SELECT NULL /* add-column */
--@ 263 firebird
SET GENERATOR GEN_DAV_ID TO 0
--@ 264 add-constraint
SELECT NULL /* add-constraint */
--@ 265 add-column
SELECT NULL /* add-column */
--@ 266 firebird pafecf_blocoxestoque
CREATE TABLE PAFECF_BLOCOXESTOQUE (
  CODIGO INTEGER NOT NULL,
  DATA DATE,
  XML BLOB SUB_TYPE 1 SEGMENT SIZE 80
)
--@ 267 add-column
SELECT CAST(NULL AS VARCHAR_20) /* add-column of a named type */
--@ 268 add-column
SELECT NULL /* add-column */
--@ 269 create-index
SELECT NULL /* create-index */
--@ 270 alter-type
SELECT NULL /* alter-type */
--@ 271 add-column
SELECT NULL /* add-column */
--@ 272 add-column
SELECT NULL /* add-column */
--@ 273 firebird RDB$RELATION_FIELDS
UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = 1
WHERE (RDB$FIELD_NAME = 'CODIGO') AND (RDB$RELATION_NAME = 'DAV')
--@ 274 add-column
SELECT NULL /* add-column */
--@ 275 firebird dav
CREATE TABLE DAV (
  CODIGO INTEGER NOT NULL,
  DATA DATE,
  OBS BLOB SUB_TYPE 1 SEGMENT SIZE 80
)
--@ 276 add-column
SELECT NULL /* add-column */
--@ 277 add-constraint
SELECT NULL /* add-constraint */
--@ 278 add-column
SELECT NULL /* add-column */
--@ 279 add-column
SELECT CAST(NULL AS CHAR_1) /* add-column of a named type */
--@ 280 alter-type
SELECT NULL /* alter-type */
--@ 281 add-column
SELECT NULL /* add-column */
--@ 282 firebird
CREATE OR ALTER TRIGGER DAV_ITENS_BI FOR DAV_ITENS
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN
    NEW.CODIGO = GEN_ID(GEN_DAV_ITENS_ID, 1);
END
--@ 283 add-column
SELECT NULL /* add-column */
--@ 284 create-table dav_itens
SELECT NULL /* create-table dav_itens */
--@ 285 add-column
SELECT NULL /* add-column */
--@ 286 create-index
SELECT NULL /* create-index */
--@ 287 add-column
SELECT NULL /* add-column */
--@ 288 update-rows
SELECT NULL /* update-rows */
--@ 289 add-column
SELECT NULL /* add-column */
--@ 290 firebird
CREATE GENERATOR GEN_PAFECF_E2_ID
--@ 291 add-constraint
SELECT NULL /* add-constraint */
--@ 292 add-column
SELECT NULL /* add-column */
--@ 293 alter-type
SELECT NULL /* alter-type */
--@ 294 create-table pafecf_e2
SELECT NULL /* create-table pafecf_e2 */
--@= 295 firebird sangria_caixa
ALTER TABLE SANGRIA_CAIXA ADD SAN_TX_OBS BLOB SUB_TYPE 1 SEGMENT SIZE 80
--@ 296 add-column
SELECT CAST(NULL AS VARCHAR_10) /* add-column of a named type */
--@ 297 add-column
SELECT NULL /* add-column */
--@ 298 drop-column
SELECT NULL /* drop-column */
--@ 299 add-column
SELECT NULL /* add-column */
--@ 300 firebird
SET GENERATOR GEN_PAFECF_E3_ID TO 0
--@ 301 add-column
SELECT NULL /* add-column */
--@ 302 add-column
SELECT NULL /* add-column */
--@ 303 create-table pafecf_e3
SELECT NULL /* create-table pafecf_e3 */
--@ 304 add-column
SELECT NULL /* add-column */
--@ 305 add-constraint
SELECT NULL /* add-constraint */
--@ 306 default-not-null
SELECT NULL /* default-not-null */
--@ 307 alter-type
SELECT NULL /* alter-type */
--@ 308 create-index
SELECT NULL /* create-index */
--@ 309 add-column
SELECT NULL /* add-column */
--@ 310 firebird
CREATE OR ALTER TRIGGER PEDIDO_ENDERECO_BI FOR PEDIDO_ENDERECO
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN
    NEW.CODIGO = GEN_ID(GEN_PEDIDO_ENDERECO_ID, 1);
END
--@ 311 add-column
SELECT CAST(NULL AS VARCHAR_50) /* add-column of a named type */
--@ 312 add-column
SELECT NULL /* add-column */
--@ 313 add-column
SELECT NULL /* add-column */
--@ 314 create-table pedido_endereco
SELECT NULL /* create-table pedido_endereco */
--@ 315 add-column
SELECT NULL /* add-column */
--@ 316 add-column
SELECT NULL /* add-column */
--@ 317 firebird
CREATE GENERATOR GEN_CARTAO_PRECO_ID
--@ 318 alter-type
SELECT NULL /* alter-type */
--@ 319 add-constraint
SELECT NULL /* add-constraint */
--@ 320 add-column
SELECT NULL /* add-column */
--@ 321 add-column
SELECT NULL /* add-column */
--@ 322 create-table cartao_preco
SELECT NULL /* create-table cartao_preco */
--@ 323 add-column
SELECT CAST(NULL AS CHAR_2) /* add-column of a named type */
--@ 324 add-column
SELECT NULL /* add-column */
--@ 325 add-column
SELECT NULL /* add-column */
--@ 326 create-index
SELECT NULL /* create-index */
--@ 327 firebird
SET GENERATOR GEN_SAT_CANCELAMENTO_ID TO 0
--@ 328 add-column
SELECT NULL /* add-column */
--@ 329 alter-type
SELECT NULL /* alter-type */
--@ 330 add-column
SELECT NULL /* add-column */
--@ 331 create-table sat_cancelamento
SELECT NULL /* create-table sat_cancelamento */
--@ 332 add-constraint
SELECT NULL /* add-constraint */
--@ 333 add-column
SELECT NULL /* add-column */
--@ 334 add-column
SELECT NULL /* add-column */
--@ 335 firebird
CREATE OR ALTER TRIGGER SALDO_ESTOQUE_BI FOR SALDO_ESTOQUE
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN
    NEW.CODIGO = GEN_ID(GEN_SALDO_ESTOQUE_ID, 1);
END
--@ 336 add-column
SELECT CAST(NULL AS VARCHAR_60) /* add-column of a named type */
--@ 337 add-column
SELECT NULL /* add-column */
--@ 338 add-column
SELECT NULL /* add-column */
--@ 339 create-table saldo_estoque
SELECT NULL /* create-table saldo_estoque */
--@ 340 update-rows
SELECT NULL /* update-rows */
--@ 341 add-column
SELECT NULL /* add-column */
--@ 342 alter-type
SELECT NULL /* alter-type */
--@= 343 alter-type sangria_caixa
ALTER TABLE sangria_caixa ALTER COLUMN turno TYPE varchar(10)
--@ 344 firebird
CREATE GENERATOR GEN_CAIXA_TANQUE_MEDIDA_ID
--@ 345 add-column
SELECT NULL /* add-column */
--@ 346 add-constraint
SELECT NULL /* add-constraint */
--@ 347 create-index
SELECT NULL /* create-index */
--@ 348 add-column
SELECT NULL /* add-column */
--@ 349 add-column
SELECT NULL /* add-column */
--@ 350 create-table caixa_tanque_medida
SELECT NULL /* create-table caixa_tanque_medida */
--@ 351 add-column
SELECT CAST(NULL AS SIM_NAO) /* add-column of a named type */
--@ 352 add-column
SELECT NULL /* add-column */
--@ 353 firebird
SET GENERATOR GEN_SAT_ID TO 0
--@ 354 add-column
SELECT NULL /* add-column */
--@ 355 alter-type
SELECT NULL /* alter-type */
--@ 356 add-column
SELECT NULL /* add-column */
--@ 357 add-constraint
SELECT NULL /* add-constraint */
--@ 358 add-column
SELECT NULL /* add-column */
--@ 359 create-table sat
SELECT NULL /* create-table sat */
--@ 360 add-column
SELECT NULL /* add-column */
--@ 361 firebird
CREATE OR ALTER TRIGGER CLIENTE_VEICULO_MOTORISTA_BI FOR CLIENTE_VEICULO_MOTORISTA
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN
    NEW.CODIGO = GEN_ID(GEN_CLIENTE_VEICULO_MOTORISTA_ID, 1);
END
--@ 362 add-column
SELECT NULL /* add-column */
--@ 363 create-index
SELECT NULL /* create-index */
--@ 364 add-column
SELECT NULL /* add-column */
--@ 365 add-column
SELECT CAST(NULL AS CHAR_3) /* add-column of a named type */
--@ 366 alter-type
SELECT NULL /* alter-type */
--@= 367 alter-type empresa
ALTER TABLE empresa ALTER COLUMN VERSAO_MORAVENPDV TYPE varchar(10)
--@ 368 add-column
SELECT NULL /* add-column */
--@ 369 create-table cliente_veiculo_motorista
SELECT NULL /* create-table cliente_veiculo_motorista */
--@ 370 add-column
SELECT NULL /* add-column */
--@ 371 firebird
CREATE GENERATOR GEN_CLIENTE_VEICULO_PRODUTO_ID
--@ 372 add-constraint
SELECT NULL /* add-constraint */
--@ 373 default-not-null
SELECT NULL /* default-not-null */
--@ 374 add-column
SELECT NULL /* add-column */
--@ 375 add-column
SELECT NULL /* add-column */
--@ 376 add-column
SELECT NULL /* add-column */
--@ 377 create-table cliente_veiculo_produto
SELECT NULL /* create-table cliente_veiculo_produto */
--@ 378 firebird
SET GENERATOR GEN_PESSOA_LISTA_NEGRA_ID TO 0
--@ 379 add-column
SELECT NULL /* add-column */
--@ 380 alter-type
SELECT NULL /* alter-type */
--@ 381 add-column
SELECT CAST(NULL AS VARCHAR_20) /* add-column of a named type */
--@ 382 add-column
SELECT NULL /* add-column */
--@ 383 add-column
SELECT NULL /* add-column */
--@ 384 create-index
SELECT NULL /* create-index */
--@ 385 add-constraint
SELECT NULL /* add-constraint */
--@ 386 add-column
SELECT NULL /* add-column */
--@ 387 create-table pessoa_lista_negra
SELECT NULL /* create-table pessoa_lista_negra */
--@ 388 firebird
CREATE OR ALTER TRIGGER ESTOQUE_BI FOR ESTOQUE
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN
    NEW.CODIGO = GEN_ID(GEN_ESTOQUE_ID, 1);
END
--@ 389 add-column
SELECT NULL /* add-column */
--@ 390 add-column
SELECT NULL /* add-column */
--@ 391 alter-type
SELECT NULL /* alter-type */
--@ 392 add-column
SELECT NULL /* add-column */
--@ 393 add-column
SELECT CAST(NULL AS CHAR_1) /* add-column of a named type */
--@ 394 update-rows
SELECT NULL /* update-rows */
--@ 395 create-sequence vale_funcionario_seq
SELECT NULL /* create-sequence vale_funcionario_seq */
--@ 396 drop-constraint
SELECT NULL /* drop-constraint */
--@ 397 set-sequence
SELECT NULL /* set-sequence */
--@ 398 add-column
SELECT NULL /* add-column */
--@ 399 firebird
CREATE GENERATOR GEN_SERIE_NOTA_ID
--@ 400 create-table estoque
SELECT NULL /* create-table estoque */
--@ 401 add-column
SELECT NULL /* add-column */
--@ 402 add-constraint
SELECT NULL /* add-constraint */
--@ 403 add-column
SELECT NULL /* add-column */
--@ 404 add-column
SELECT NULL /* add-column */
--@ 405 create-index
SELECT NULL /* create-index */
--@ 406 alter-type
SELECT NULL /* alter-type */
--@ 407 add-column
SELECT NULL /* add-column */
--@ 408 firebird
SET GENERATOR GEN_ANP_ID TO 0
--@ 409 create-table serie_nota
SELECT NULL /* create-table serie_nota */
--@ 410 add-column
SELECT NULL /* add-column */
--@ 411 add-column
SELECT CAST(NULL AS VARCHAR_10) /* add-column of a named type */
--@ 412 add-column
SELECT NULL /* add-column */
--@ 413 add-constraint
SELECT NULL /* add-constraint */
--@ 414 add-column
SELECT NULL /* add-column */
--@ 415 drop-column
SELECT NULL /* drop-column */
--@ 416 firebird
CREATE OR ALTER TRIGGER NOTA_EMPENHO_BI FOR NOTA_EMPENHO
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN
    NEW.CODIGO = GEN_ID(GEN_NOTA_EMPENHO_ID, 1);
END
--@ 417 add-column
SELECT NULL /* add-column */
--@ 418 create-table anp
SELECT NULL /* create-table anp */
--@ 419 alter-type
SELECT NULL /* alter-type */
--@ 420 add-column
SELECT NULL /* add-column */
--@ 421 add-column
SELECT NULL /* add-column */
--@ 422 add-column
SELECT NULL /* add-column */
--@ 423 add-column
SELECT CAST(NULL AS VARCHAR_50) /* add-column of a named type */
--@ 424 create-index
SELECT NULL /* create-index */
--@ 425 firebird
CREATE GENERATOR GEN_NOTA_EMPENHO_CLIENTE_ID
--@ 426 add-column
SELECT NULL /* add-column */
--@ 427 create-table nota_empenho
SELECT NULL /* create-table nota_empenho */
--@ 428 add-constraint
SELECT NULL /* add-constraint */
--@ 429 add-column
SELECT NULL /* add-column */
--@ 430 add-column
SELECT NULL /* add-column */
--@ 431 alter-type
SELECT NULL /* alter-type */
--@ 432 add-column
SELECT NULL /* add-column */
--@ 433 firebird
SET GENERATOR GEN_NOTA_EMPENHO_PRODUTO_ID TO 0
--@ 434 add-column
SELECT NULL /* add-column */
--@ 435 create-table nota_empenho_cliente
SELECT NULL /* create-table nota_empenho_cliente */
--@ 436 add-column
SELECT NULL /* add-column */
--@ 437 add-column
SELECT CAST(NULL AS CHAR_2) /* add-column of a named type */
--@ 438 add-column
SELECT NULL /* add-column */
--@ 439 add-constraint
SELECT NULL /* add-constraint */
--@ 440 default-not-null
SELECT NULL /* default-not-null */
--@ 441 add-column
SELECT NULL /* add-column */
--@ 442 firebird
CREATE OR ALTER TRIGGER PEDIDO_EMPENHO_BI FOR PEDIDO_EMPENHO
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN
    NEW.CODIGO = GEN_ID(GEN_PEDIDO_EMPENHO_ID, 1);
END
--@ 443 alter-type
SELECT NULL /* alter-type */
--@ 444 add-column
SELECT NULL /* add-column */
--@ 445 create-index
SELECT NULL /* create-index */
--@ 446 create-table nota_empenho_produto
SELECT NULL /* create-table nota_empenho_produto */
--@ 447 add-column
SELECT NULL /* add-column */
--@ 448 update-rows
SELECT NULL /* update-rows */
--@ 449 add-column
SELECT NULL /* add-column */
--@ 450 add-column
SELECT NULL /* add-column */
--@ 451 firebird
CREATE GENERATOR GEN_PLANO_CONTA_GERENCIAL_ID
--@ 452 add-column
SELECT CAST(NULL AS VARCHAR_60) /* add-column of a named type */
--@ 453 add-constraint
SELECT NULL /* add-constraint */
--@ 454 add-column
SELECT NULL /* add-column */
--@ 455 create-table pedido_empenho
SELECT NULL /* create-table pedido_empenho */
--@ 456 alter-type
SELECT NULL /* alter-type */
--@ 457 add-column
SELECT NULL /* add-column */
--@ 458 add-column
SELECT NULL /* add-column */
--@ 459 firebird
SET GENERATOR GEN_VALE_FUNCIONARIO_ID TO 0
--@ 460 add-column
SELECT NULL /* add-column */
--@ 461 add-column
SELECT NULL /* add-column */
--@ 462 create-index
SELECT NULL /* create-index */
--@ 463 create-table plano_conta_gerencial
SELECT NULL /* create-table plano_conta_gerencial */
--@ 464 add-column
SELECT NULL /* add-column */
--@ 465 add-column
SELECT CAST(NULL AS SIM_NAO) /* add-column of a named type */
--@ 466 add-constraint
SELECT NULL /* add-constraint */
--@ 467 alter-type
SELECT NULL /* alter-type */
--@ 468 add-column
SELECT NULL /* add-column */
--@ 469 firebird
CREATE OR ALTER TRIGGER LOGECF_BI FOR LOGECF
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN
    NEW.CODIGO = GEN_ID(GEN_LOGECF_ID, 1);
END
--@ 470 add-column
SELECT NULL /* add-column */
--@ 471 add-column
SELECT NULL /* add-column */
