-- Service catalogue (counter IDSCRIPTSERVICOS of empresa), entries 0 to 266.
--
-- One entry per line "--@ <number> <kind> [<object>]"; the entry's text is every line after it up to the
-- next such line, sent to the server as it stands (no lines: an empty text). The number is the entry's
-- position and never changes: the counter in empresa records how far each database has got.
-- "--@= " in place of "--@ " marks an entry that does what the other programs of the family do at that
-- number. Every other entry is held only by its number: its text stands in for a statement
-- this program does not carry ("SELECT NULL /* ... */" changes nothing; a function body of its own is
-- created only where the database has none), and the counter that those programs share never moves over it.
--@= 0 add-column empresa
ALTER TABLE empresa ADD IDSCRIPTSERVICOS integer
--@ 1 add-column
SELECT NULL /* add-column */
--@ 2 add-column
SELECT NULL /* add-column */
--@ 3 add-column
SELECT NULL /* add-column */
--@ 4 add-column
SELECT NULL /* add-column */
--@ 5 comment
SELECT NULL /* comment */
--@ 6 create-table venda_mobile
SELECT NULL /* create-table venda_mobile */
--@ 7 add-column
SELECT NULL /* add-column */
--@ 8 add-column
SELECT NULL /* add-column */
--@ 9 add-column
SELECT NULL /* add-column */
--@ 10 add-column
SELECT NULL /* add-column */
--@ 11 create-index
SELECT NULL /* create-index */
--@ 12 add-column
SELECT NULL /* add-column */
--@ 13 create-table log_mobile
SELECT NULL /* create-table log_mobile */
--@ 14 add-column
SELECT NULL /* add-column */
--@ 15 add-column
SELECT NULL /* add-column */
--@ 16 alter-type
SELECT NULL /* alter-type */
--@ 17 comment
SELECT NULL /* comment */
--@ 18 add-column
SELECT NULL /* add-column */
--@ 19 add-column
SELECT NULL /* add-column */
--@ 20 add-column
SELECT NULL /* add-column */
--@ 21 create-table venda_mobile_item
SELECT NULL /* create-table venda_mobile_item */
--@ 22 add-column
SELECT NULL /* add-column */
--@ 23 add-column
SELECT NULL /* add-column */
--@ 24 add-column
SELECT NULL /* add-column */
--@ 25 default-not-null
SELECT NULL /* default-not-null */
--@ 26 add-column
SELECT NULL /* add-column */
--@ 27 create-table venda_mobile_transacao
SELECT NULL /* create-table venda_mobile_transacao */
--@ 28 comment
SELECT NULL /* comment */
--@ 29 add-column
SELECT NULL /* add-column */
--@ 30 add-column
SELECT NULL /* add-column */
--@ 31 add-column
SELECT NULL /* add-column */
--@ 32 add-column
SELECT NULL /* add-column */
--@ 33 add-column
SELECT NULL /* add-column */
--@ 34 create-index
SELECT NULL /* create-index */
--@ 35 create-table busca_preco
SELECT NULL /* create-table busca_preco */
--@ 36 add-column
SELECT NULL /* add-column */
--@ 37 add-column
SELECT NULL /* add-column */
--@ 38 add-column
SELECT NULL /* add-column */
--@ 39 comment
SELECT NULL /* comment */
--@ 40 create-extension uuid-ossp
CREATE EXTENSION "uuid-ossp"
--@ 41 query
SELECT uuid_generate_v4()
--@ 42 add-column
SELECT NULL /* add-column */
--@ 43 add-column
SELECT NULL /* add-column */
--@ 44 create-table preset_bico_bomba
SELECT NULL /* create-table preset_bico_bomba */
--@ 45 add-constraint
SELECT NULL /* add-constraint */
--@ 46 alter-column
SELECT NULL /* alter-column */
--@ 47 add-column
SELECT NULL /* add-column */
--@ 48 add-column
SELECT NULL /* add-column */
--@ 49 add-column
SELECT NULL /* add-column */
--@ 50 add-column
SELECT NULL /* add-column */
--@ 51 alter-type
SELECT NULL /* alter-type */
--@ 52 add-column
SELECT NULL /* add-column */
--@ 53 create-table preset_identificado
SELECT NULL /* create-table preset_identificado */
--@ 54 comment
SELECT NULL /* comment */
--@ 55 add-column
SELECT NULL /* add-column */
--@ 56 add-column
SELECT NULL /* add-column */
--@ 57 add-column
SELECT NULL /* add-column */
--@ 58 add-column
SELECT NULL /* add-column */
--@ 59 add-column
SELECT NULL /* add-column */
--@ 60 create-function first_agg
CREATE FUNCTION public.first_agg(anyelement, anyelement)
RETURNS anyelement LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT $1;
$$
--@ 61 create-extension first
CREATE AGGREGATE public.first (
  sfunc = public.first_agg,
  basetype = anyelement,
  stype = anyelement
)
--@ 62 create-function last_agg
CREATE FUNCTION public.last_agg(anyelement, anyelement)
RETURNS anyelement LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT $2;
$$
--@ 63 create-extension last
CREATE AGGREGATE public.last (
  sfunc = public.last_agg,
  basetype = anyelement,
  stype = anyelement
)
--@ 64 create-table restaurante_pedido_impressora
SELECT NULL /* create-table restaurante_pedido_impressora */
--@ 65 add-column
SELECT NULL /* add-column */
--@ 66 create-index
SELECT NULL /* create-index */
--@ 67 add-column
SELECT NULL /* add-column */
--@ 68 add-column
SELECT NULL /* add-column */
--@ 69 comment
SELECT NULL /* comment */
--@ 70 add-column
SELECT NULL /* add-column */
--@ 71 create-table impressora_disparo
SELECT NULL /* create-table impressora_disparo */
--@ 72 add-column
SELECT NULL /* add-column */
--@ 73 update-rows
SELECT NULL /* update-rows */
--@ 74 add-column
SELECT NULL /* add-column */
--@ 75 add-column
SELECT NULL /* add-column */
--@ 76 add-column
SELECT NULL /* add-column */
--@ 77 add-column
SELECT NULL /* add-column */
--@ 78 create-table produto_impressora
SELECT NULL /* create-table produto_impressora */
--@ 79 add-column
SELECT NULL /* add-column */
--@ 80 comment
SELECT NULL /* comment */
--@ 81 add-column
SELECT NULL /* add-column */
--@ 82 add-column
SELECT NULL /* add-column */
--@ 83 add-column
SELECT NULL /* add-column */
--@ 84 default-not-null
SELECT NULL /* default-not-null */
--@ 85 add-column
SELECT NULL /* add-column */
--@ 86 create-table abastecimento_impressora
SELECT NULL /* create-table abastecimento_impressora */
--@ 87 add-column
SELECT NULL /* add-column */
--@ 88 alter-type
SELECT NULL /* alter-type */
--@ 89 add-column
SELECT NULL /* add-column */
--@ 90 create-index
SELECT NULL /* create-index */
--@ 91 add-column
SELECT NULL /* add-column */
--@ 92 comment
SELECT NULL /* comment */
--@ 93 add-column
SELECT NULL /* add-column */
--@ 94 add-column
SELECT NULL /* add-column */
--@ 95 create-table inner_top_data
SELECT NULL /* create-table inner_top_data */
--@ 96 add-column
SELECT NULL /* add-column */
--@ 97 add-column
SELECT NULL /* add-column */
--@ 98 add-column
SELECT NULL /* add-column */
--@ 99 add-column
SELECT NULL /* add-column */
--@ 100 placeholder
--@ 101 create-table comanda
SELECT NULL /* create-table comanda */
--@ 102 add-column
SELECT NULL /* add-column */
--@ 103 add-column
SELECT NULL /* add-column */
--@ 104 comment
SELECT NULL /* comment */
--@ 105 add-column
SELECT NULL /* add-column */
--@ 106 add-column
SELECT NULL /* add-column */
--@ 107 add-column
SELECT NULL /* add-column */
--@ 108 create-table thoth_venda
SELECT NULL /* create-table thoth_venda */
--@ 109 add-column
SELECT NULL /* add-column */
--@ 110 add-column
SELECT NULL /* add-column */
--@ 111 add-column
SELECT NULL /* add-column */
--@ 112 add-column
SELECT NULL /* add-column */
--@ 113 create-index
SELECT NULL /* create-index */
--@ 114 comment
SELECT NULL /* comment */
--@ 115 add-column
SELECT NULL /* add-column */
--@ 116 create-table thoth_estoque
SELECT NULL /* create-table thoth_estoque */
--@ 117 add-column
SELECT NULL /* add-column */
--@ 118 add-column
SELECT NULL /* add-column */
--@ 119 add-column
SELECT NULL /* add-column */
--@ 120 alter-type
SELECT NULL /* alter-type */
--@ 121 add-column
SELECT NULL /* add-column */
--@ 122 add-column
SELECT NULL /* add-column */
--@ 123 create-table thoth_estoque_produto
SELECT NULL /* create-table thoth_estoque_produto */
--@ 124 add-column
SELECT NULL /* add-column */
--@ 125 add-column
SELECT NULL /* add-column */
--@ 126 comment
SELECT NULL /* comment */
--@ 127 add-column
SELECT NULL /* add-column */
--@ 128 add-column
SELECT NULL /* add-column */
--@ 129 add-column
SELECT NULL /* add-column */
--@= 130 add-column conta
ALTER TABLE conta ADD con_bl_sangria_cofre boolean NOT NULL DEFAULT false
--@ 131 create-table sinapseapis_estoque
SELECT NULL /* create-table sinapseapis_estoque */
--@ 132 add-column
SELECT NULL /* add-column */
--@ 133 add-column
SELECT NULL /* add-column */
--@ 134 add-column
SELECT NULL /* add-column */
--@ 135 add-column
SELECT NULL /* add-column */
--@ 136 add-constraint
SELECT NULL /* add-constraint */
--@ 137 create-index
SELECT NULL /* create-index */
--@ 138 comment
SELECT NULL /* comment */
--@ 139 create-view view_funcionario
SELECT NULL /* create-view view_funcionario */
--@ 140 default-not-null
SELECT NULL /* default-not-null */
--@ 141 drop-view
SELECT NULL /* drop-view */
--@ 142 create-sequence preset_codi_seq
SELECT NULL /* create-sequence preset_codi_seq */
--@ 143 set-sequence
SELECT NULL /* set-sequence */
--@ 144 alter-column
SELECT NULL /* alter-column */
--@ 145 create-table sinapseapis_estoque_produto
SELECT NULL /* create-table sinapseapis_estoque_produto */
--@ 146 add-column
SELECT NULL /* add-column */
--@ 147 add-column
SELECT NULL /* add-column */
--@ 148 create-table texto_impressora
SELECT NULL /* create-table texto_impressora */
--@= 149 create-table saque_cofre
CREATE TABLE saque_cofre (
  saq_cd_saque_cofre serial NOT NULL,
  saq_vl_saque numeric(18,2) NOT NULL,
  saq_ts_saque timestamp without time zone NOT NULL DEFAULT current_timestamp,
  saq_ds_ref_saque varchar NOT NULL,
  saq_ds_ref_funcionario varchar,
  saq_ds_terminal varchar,
  saq_ds_num_envelope varchar,
  saq_ds_tipo varchar,
  saq_ds_integracaoweb varchar,
  saq_cd_idq integer,
  CONSTRAINT saque_cofre_pkey PRIMARY KEY (saq_cd_saque_cofre)
)
--@ 150 add-column
SELECT NULL /* add-column */
--@ 151 add-column
SELECT NULL /* add-column */
--@ 152 add-column
SELECT NULL /* add-column */
--@ 153 add-column
SELECT NULL /* add-column */
--@ 154 add-column
SELECT NULL /* add-column */
--@ 155 comment
SELECT NULL /* comment */
--@ 156 add-column
SELECT NULL /* add-column */
--@ 157 add-column
SELECT NULL /* add-column */
--@ 158 add-column
SELECT NULL /* add-column */
--@ 159 add-column
SELECT NULL /* add-column */
--@ 160 alter-type
SELECT NULL /* alter-type */
--@ 161 add-column
SELECT NULL /* add-column */
--@ 162 add-column
SELECT NULL /* add-column */
--@ 163 add-column
SELECT NULL /* add-column */
--@ 164 add-column
SELECT NULL /* add-column */
--@ 165 comment
SELECT NULL /* comment */
--@ 166 create-index
SELECT NULL /* create-index */
--@ 167 add-column
SELECT NULL /* add-column */
--@ 168 add-column
SELECT NULL /* add-column */
--@ 169 add-column
SELECT NULL /* add-column */
--@ 170 create-function set_abt_vl_preco_cadastro
CREATE FUNCTION set_abt_vl_preco_cadastro() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  vPreco numeric;
BEGIN
  IF TG_OP = 'INSERT' THEN
    BEGIN
      SELECT p.preco INTO vPreco FROM produtos p WHERE p.codigo::text = to_jsonb(NEW) ->> 'codprod';
    EXCEPTION WHEN undefined_column OR undefined_table THEN
      vPreco := NULL;
    END;
    NEW.abt_vl_preco_cadastro := COALESCE(vPreco, (to_jsonb(NEW) ->> 'preco')::numeric);
  END IF;
  RETURN NEW;
END;
$$
--@ 171 add-column
SELECT NULL /* add-column */
--@ 172 add-column
SELECT NULL /* add-column */
--@ 173 add-column
SELECT NULL /* add-column */
--@ 174 add-column
SELECT NULL /* add-column */
--@ 175 create-function abastecimentos_fc_imprimiu
CREATE FUNCTION abastecimentos_fc_imprimiu() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  -- The consistency rules of the state column belong to the point-of-sale programs, which replace this body.
  RETURN NEW;
END;
$$
--@ 176 create-trigger abastecimento_imprimiu
CREATE TRIGGER abastecimento_imprimiu BEFORE UPDATE ON abastecimentos
FOR EACH ROW EXECUTE PROCEDURE abastecimentos_fc_imprimiu()
--@ 177 comment
SELECT NULL /* comment */
--@ 178 add-column
SELECT NULL /* add-column */
--@ 179 add-column
SELECT NULL /* add-column */
--@ 180 create-function abastecimentos_fc_string_full_duplicata
CREATE FUNCTION abastecimentos_fc_string_full_duplicata() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  -- The error state and its code belong to the point-of-sale programs, which replace this body.
  RETURN NEW;
END;
$$
--@ 181 add-column
SELECT NULL /* add-column */
--@ 182 add-column
SELECT NULL /* add-column */
--@ 183 add-column
SELECT NULL /* add-column */
--@ 184 add-column
SELECT NULL /* add-column */
--@ 185 create-function abastecimentos_fc_alteracao
CREATE FUNCTION abastecimentos_fc_alteracao() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  vNovo jsonb := to_jsonb(NEW);
  vVelho jsonb := to_jsonb(OLD);
BEGIN
  IF current_user <> 'suporte' AND (
       vNovo -> 'litros' IS DISTINCT FROM vVelho -> 'litros' OR
       vNovo -> 'total' IS DISTINCT FROM vVelho -> 'total' OR
       vNovo -> 'preco' IS DISTINCT FROM vVelho -> 'preco') THEN
    RAISE EXCEPTION 'Litros, total e preço do abastecimento não podem ser alterados!';
  END IF;
  RETURN NEW;
END;
$$
--@ 186 create-trigger abastecimento_alteracao
CREATE TRIGGER abastecimento_alteracao BEFORE UPDATE ON abastecimentos
FOR EACH ROW EXECUTE PROCEDURE abastecimentos_fc_alteracao()
--@ 187 add-column
SELECT NULL /* add-column */
--@ 188 add-column
SELECT NULL /* add-column */
--@ 189 comment
SELECT NULL /* comment */
--@ 190 add-column
SELECT NULL /* add-column */
--@ 191 create-index
SELECT NULL /* create-index */
--@ 192 add-column
SELECT NULL /* add-column */
--@ 193 alter-type
SELECT NULL /* alter-type */
--@ 194 add-column
SELECT NULL /* add-column */
--@ 195 add-column
SELECT NULL /* add-column */
--@ 196 default-not-null
SELECT NULL /* default-not-null */
--@ 197 add-column
SELECT NULL /* add-column */
--@ 198 create-table cripto
SELECT NULL /* create-table cripto */
--@ 199 add-column
SELECT NULL /* add-column */
--@ 200 placeholder
--------------------------------------------------
--@ 201 add-column
SELECT NULL /* add-column */
--@ 202 comment
SELECT NULL /* comment */
--@ 203 add-column
SELECT NULL /* add-column */
--@ 204 add-column
SELECT NULL /* add-column */
--@ 205 add-column
SELECT NULL /* add-column */
--@ 206 add-column
SELECT NULL /* add-column */
--@ 207 add-column
SELECT NULL /* add-column */
--@ 208 add-column
SELECT NULL /* add-column */
--@ 209 update-rows
SELECT NULL /* update-rows */
--@ 210 add-column
SELECT NULL /* add-column */
--@ 211 comment
SELECT NULL /* comment */
--@ 212 add-column
SELECT NULL /* add-column */
--@ 213 add-column
SELECT NULL /* add-column */
--@ 214 create-index
SELECT NULL /* create-index */
--@ 215 add-column
SELECT NULL /* add-column */
--@ 216 add-column
SELECT NULL /* add-column */
--@ 217 add-column
SELECT NULL /* add-column */
--@ 218 add-column
SELECT NULL /* add-column */
--@ 219 add-column
SELECT NULL /* add-column */
--@ 220 add-column
SELECT NULL /* add-column */
--@ 221 comment
SELECT NULL /* comment */
--@ 222 add-column
SELECT NULL /* add-column */
--@ 223 alter-type
SELECT NULL /* alter-type */
--@ 224 add-column
SELECT NULL /* add-column */
--@ 225 add-column
SELECT NULL /* add-column */
--@ 226 add-column
SELECT NULL /* add-column */
--@ 227 add-column
SELECT NULL /* add-column */
--@ 228 add-constraint
SELECT NULL /* add-constraint */
--@ 229 alter-column
SELECT NULL /* alter-column */
--@ 230 add-column
SELECT NULL /* add-column */
--@ 231 add-column
SELECT NULL /* add-column */
--@ 232 comment
SELECT NULL /* comment */
--@ 233 add-column
SELECT NULL /* add-column */
--@ 234 create-table abastecimento_pre_pago
SELECT NULL /* create-table abastecimento_pre_pago */
--@ 235 add-column
SELECT NULL /* add-column */
--@ 236 add-column
SELECT NULL /* add-column */
--@ 237 create-index
SELECT NULL /* create-index */
--@ 238 add-column
SELECT NULL /* add-column */
--@ 239 add-column
SELECT NULL /* add-column */
--@ 240 add-column
SELECT NULL /* add-column */
--@ 241 add-column
SELECT NULL /* add-column */
--@ 242 add-column
SELECT NULL /* add-column */
--@ 243 comment
SELECT NULL /* comment */
--@ 244 add-column
SELECT NULL /* add-column */
--@ 245 default-not-null
SELECT NULL /* default-not-null */
--@ 246 add-column
SELECT NULL /* add-column */
--@ 247 add-column
SELECT NULL /* add-column */
--@ 248 add-column
SELECT NULL /* add-column */
--@ 249 add-column
SELECT NULL /* add-column */
--@ 250 add-column
SELECT NULL /* add-column */
--@ 251 add-column
SELECT NULL /* add-column */
--@ 252 comment
SELECT NULL /* comment */
--@ 253 alter-type
SELECT NULL /* alter-type */
--@ 254 add-column
SELECT NULL /* add-column */
--@ 255 add-column
SELECT NULL /* add-column */
--@ 256 add-column
SELECT NULL /* add-column */
--@ 257 create-index
SELECT NULL /* create-index */
--@ 258 add-column
SELECT NULL /* add-column */
--@ 259 add-column
SELECT NULL /* add-column */
--@ 260 add-column
SELECT NULL /* add-column */
--@ 261 add-column
SELECT NULL /* add-column */
--@ 262 comment
SELECT NULL /* comment */
--@ 263 add-column
SELECT NULL /* add-column */
--@ 264 add-column
SELECT NULL /* add-column */
--@ 265 add-column
SELECT NULL /* add-column */
--@ 266 add-column
SELECT NULL /* add-column */
