-- Registry list, entries 0 to 73 (table sistema_script); the point-of-sale catalogue repeats it as its entries 1755 to 1828.
--
-- One entry per line "--@ <number> <kind> [<object>]"; the entry's text is every line after it up to the
-- next such line, sent to the server as it stands (no lines: an empty text). The number is the entry's
-- position and never changes: the counter in empresa records how far each database has got.
-- "--@= " in place of "--@ " marks an entry that does what the other programs of the family do at that
-- number. Every other entry is held only by its number: its text stands in for a statement
-- this program does not carry ("SELECT NULL /* ... */" changes nothing; a function body of its own is
-- created only where the database has none), and the counter that those programs share never moves over it.
--@= 0 create-index itemped
CREATE INDEX CONCURRENTLY itemped_vei_cd_mesa_idx ON itemped (vei_cd_mesa)
--@= 1 add-column sistema_registro
ALTER TABLE sistema_registro ADD sre_bl_aplicacao boolean
--@= 2 add-column produtos
ALTER TABLE produtos ADD ptp_vl_pr_bc_pis_saida numeric(18,3)
--@= 3 add-column produtos
ALTER TABLE produtos ADD ptp_vl_pr_bc_cofins_saida numeric(18,3)
--@= 4 add-column restaurante_itens
ALTER TABLE restaurante_itens ADD rsi_ds_observacao_adicional varchar
--@= 5 create-function abastecimentos_fc_imp_frac
CREATE OR REPLACE FUNCTION abastecimentos_fc_imp_frac() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF OLD.imprimiu = 'F' AND (NEW.imprimiu <> 'F' OR NEW.imprimiu IS NULL) THEN
    RAISE EXCEPTION 'Abastecimento Fracionado não pode ser alterado!';
  END IF;
  RETURN NEW;
END;
$$
--@= 6 create-trigger abastecimento_frac_valid
CREATE TRIGGER abastecimento_frac_valid BEFORE UPDATE ON abastecimentos
FOR EACH ROW EXECUTE PROCEDURE abastecimentos_fc_imp_frac()
--@= 7 add-column administradora
ALTER TABLE administradora ADD adm_bl_info_complementar boolean NOT NULL DEFAULT false
--@= 8 add-column transferencia_bancaria
ALTER TABLE transferencia_bancaria ADD trb_ds_pix_transacaoid varchar(200)
--@= 9 add-column transferencia_bancaria
ALTER TABLE transferencia_bancaria ADD trb_ds_pix_endtoendid varchar(200)
--@= 10 add-column pedido
ALTER TABLE pedido ADD ven_fl_nota_status varchar(1) NULL
--@= 11 add-column venda_valor
ALTER TABLE venda_valor ADD vvl_ds_codigo_fidelidade varchar(100) NULL
--@= 12 add-column venda_item_voucher
ALTER TABLE venda_item_voucher ADD viv_ds_codigo_fidelidade varchar(100) NULL
--@= 13 add-column pedido
ALTER TABLE pedido ADD ven_vl_acrescimo_supertroco numeric(18,2) NULL
--@= 14 add-column pedido
ALTER TABLE pedido ADD ven_ds_codigo_unico_supertroco varchar NULL
--@= 15 create-table pdv_espelho
CREATE TABLE pdv_espelho (
  cd_pdv_espelho serial4 NOT NULL,
  cd_pdv bpchar(3) NOT NULL,
  ip_espelho varchar NOT NULL,
  CONSTRAINT pdv_espelho_pkey PRIMARY KEY (cd_pdv_espelho)
)
--@= 16 add-constraint pdv_espelho
ALTER TABLE pdv_espelho ADD CONSTRAINT pdv_espelho_cd_pdv_fkey FOREIGN KEY (cd_pdv) REFERENCES pdv (codpdv)
--@= 17 create-table tela_espelho_imagem
CREATE TABLE tela_espelho_imagem (
  tei_cd_tela_espelho_imagem int4 NOT NULL,
  tei_cd_ordem int4 NOT NULL,
  arq_ds_chave varchar(36) NOT NULL,
  pdv_ds_referencia varchar(3) NOT NULL,
  CONSTRAINT tela_espelho_imagem_arq_ds_chave_pdv_ds_referencia_key UNIQUE (arq_ds_chave, pdv_ds_referencia),
  CONSTRAINT tela_espelho_imagem_pkey PRIMARY KEY (tei_cd_tela_espelho_imagem)
)
--@= 18 add-column promocao
ALTER TABLE promocao ADD prm_cd_quantidade_beneficio int NULL
--@= 19 add-column promocao
ALTER TABLE promocao ADD prm_bl_desconto_percentual boolean NULL
--@= 20 create-table promocao_beneficio
CREATE TABLE promocao_beneficio (
  prb_cd_promocao_beneficio integer NOT NULL,
  prb_cd_promocao integer NOT NULL,
  prb_cd_produto integer NOT NULL,
  CONSTRAINT promocao_beneficio_pkey PRIMARY KEY (prb_cd_promocao_beneficio)
)
--@= 21 add-column venda_item_voucher
ALTER TABLE venda_item_voucher ADD viv_vl_outros_a numeric(18,2)
--@= 22 add-column venda_item_voucher
ALTER TABLE venda_item_voucher ADD viv_vl_outros_b numeric(18,2)
--@= 23 add-constraint tela_espelho_imagem
ALTER TABLE tela_espelho_imagem ADD CONSTRAINT tela_espelho_imagem_pdv_ds_referencia_fk FOREIGN KEY (pdv_ds_referencia) REFERENCES pdv (codpdv)
--@= 24 add-column restaurante
ALTER TABLE restaurante ADD res_ds_venda_endereco text
--@= 25 add-column restaurante
ALTER TABLE restaurante ADD res_ds_venda text
--@= 26 create-table confissao_divida
CREATE TABLE confissao_divida (
  cfd_cd_confissao_divida serial4 NOT NULL,
  cfd_ds_cpf_cnpj varchar NOT NULL,
  cfd_ds_inscricao_estadual varchar NOT NULL,
  cfd_ds_complemento varchar NULL,
  cfd_ds_cidade varchar NOT NULL,
  cfd_ds_endereco varchar NOT NULL,
  cfd_ds_estado varchar NOT NULL,
  cfd_ds_bairro varchar NOT NULL,
  cfd_ds_razao_social varchar NOT NULL,
  cfd_ds_cep varchar NOT NULL,
  cfd_ds_numero varchar NOT NULL,
  cfd_ds_pedido bpchar(8) NOT NULL,
  cfd_js_confissao_divida varchar NOT NULL,
  CONSTRAINT confissao_divida_pk PRIMARY KEY (cfd_cd_confissao_divida)
)
--@= 27 add-column produtos
ALTER TABLE produtos ADD codigo_premmia varchar(50)
--@= 28 add-column empresa
ALTER TABLE empresa ADD unn_bl_enviar_venda_premmia boolean NOT NULL DEFAULT true
--@= 29 add-column produtos
ALTER TABLE produtos ADD pun_ds_unidade_medida_etiqueta varchar(6)
--@= 30 add-column produtos
ALTER TABLE produtos ADD pun_vl_preco_unidade_medida numeric(18,3)
--@= 31 add-column empresa
ALTER TABLE empresa ADD mpr_ds_url varchar(200)
--@= 32 add-column empresa
ALTER TABLE empresa ADD mpr_ds_company_id varchar(200)
--@= 33 add-column empresa
ALTER TABLE empresa ADD brc_ds_zbrm varchar(50)
--@= 34 add-column pedido
ALTER TABLE pedido ADD vmp_ds_id_transacao varchar(200)
--@= 35 add-column pedido
ALTER TABLE pedido ADD vmp_ds_id_transacao_cancelada varchar(200)
--@= 36 add-column venda_item_variavel
ALTER TABLE venda_item_variavel ADD viv_vl_preco_custo float
--@= 37 create-table autentificacao_integracao
CREATE TABLE autentificacao_integracao (
  ati_cd_autenfiticacao_integracao serial4 NOT NULL,
  ati_dt_validade date NOT NULL,
  ati_tm_validade time NOT NULL,
  ati_cd_integracao int4 NOT NULL,
  ati_ds_token varchar NOT NULL,
  CONSTRAINT autentificacao_fidelidades_pk PRIMARY KEY (ati_cd_autenfiticacao_integracao)
)
--@= 38 add-column empresa
ALTER TABLE empresa ADD unn_tx_certificado_instalado text NULL
--@= 39 add-column pedido
ALTER TABLE pedido ADD ven_ds_transacao_poshcash varchar(100)
--@= 40 add-column itemped
ALTER TABLE itemped ADD vei_vl_base_calc_fcp numeric(18,2)
--@= 41 add-column itemped
ALTER TABLE itemped ADD vei_vl_pr_fcp numeric(18,2)
--@= 42 add-column itemped
ALTER TABLE itemped ADD vei_vl_fcp numeric(18,2)
--@= 43 add-column pedido
ALTER TABLE pedido ADD ven_ds_chave_value4u varchar(250)
--@= 44 add-column empresa
ALTER TABLE empresa ADD cha_ds_email varchar(200)
--@= 45 add-column empresa
ALTER TABLE empresa ADD cha_ds_senha varchar(200)
--@= 46 add-column pedido
ALTER TABLE pedido ADD ven_cd_id_venda_charrua varchar(200) NULL
--@= 47 add-column pedido
ALTER TABLE pedido ADD ven_js_voucher_charrua text NULL
--@= 48 add-column prazos
ALTER TABLE prazos ADD pra_ds_codigo_externo varchar(10) NULL
--@= 49 add-column produto_integracao
ALTER TABLE produto_integracao ADD pin_vl_preco_value4u numeric(18,3)
--@= 50 add-column produtos
ALTER TABLE produtos ADD pro_bl_value4u boolean DEFAULT false
--@= 51 add-column empresa
ALTER TABLE empresa ADD tlo_fl_preco_ticketlog bpchar(1) NULL
--@= 52 add-column venda_valor
ALTER TABLE venda_valor ADD vvl_vep_cd_controle integer
--@= 53 add-column prazos
ALTER TABLE prazos ADD pra_ds_codigo_externo varchar(10) NULL
--@= 54 default-not-null caixa_movimento
ALTER TABLE caixa_movimento ALTER COLUMN cmo_cd_plano_conta DROP NOT NULL
--@= 55 add-column cartes
ALTER TABLE cartes ADD car_bl_lancamento_avulso boolean DEFAULT false
--@= 56 add-column sangria_exclusao
ALTER TABLE sangria_exclusao ADD cre_ds_uuid varchar(36)
--@= 57 add-column empresa
ALTER TABLE empresa ADD unn_bl_enviar_abastecimento_club_petro boolean NOT NULL DEFAULT true
--@= 58 add-column empresa
ALTER TABLE empresa ADD unn_ts_bloqueio_consumo_indevido timestamp NOT NULL DEFAULT now()
--@= 59 create-sequence restaurante_complemento_id_seq
CREATE SEQUENCE restaurante_complemento_id_seq INCREMENT 1 MINVALUE 1 MAXVALUE 9223372036854775807
--@= 60 default-not-null preset_bico_bomba
ALTER TABLE preset_bico_bomba ALTER COLUMN pbb_cd_tipo_preset SET DEFAULT 1
--@= 61 alter-type movimento.prevenda
ALTER TABLE movimento.prevenda ALTER COLUMN pve_ds_inscricao_estadual TYPE varchar(20) USING pve_ds_inscricao_estadual::text
--@= 62 add-column restaurante_itens
ALTER TABLE restaurante_itens ADD rti_cd_abastecimento integer
--@= 63 add-column abastecimento_pre_pago
ALTER TABLE abastecimento_pre_pago ADD abp_ds_placa varchar
--@= 64 add-column abastecimento_pre_pago
ALTER TABLE abastecimento_pre_pago ADD abp_cd_km integer
--@= 65 add-column abastecimento_pre_pago
ALTER TABLE abastecimento_pre_pago ADD abp_ds_cpf_cnpj varchar
--@= 66 add-column pedido
ALTER TABLE pedido ADD ven_ds_telefone_kmv varchar(11) NULL
--@= 67 add-column promocao_beneficio
ALTER TABLE promocao_beneficio ADD prb_vl_desconto numeric(18,2) NULL
--@= 68 add-column promocao_beneficio
ALTER TABLE promocao_beneficio ADD prb_bl_desconto_percentual boolean NULL
--@= 69 add-column abastecimentos
ALTER TABLE abastecimentos ADD abt_ds_cod_virgula_valor_unitario bpchar(1) NULL
--@= 70 add-column abastecimentos
ALTER TABLE abastecimentos ADD abt_ds_cod_virgula_valor_total bpchar(1) NULL
--@= 71 create-table funcionario_vinculo_pdv
CREATE TABLE funcionario_vinculo_pdv (
  fpv_cd_funcionario int4 NOT NULL,
  fpv_cd_pdv int4 NOT NULL,
  fpv_cd_funcionario_pdv int4 NOT NULL
)
--@= 72 add-column itemped
ALTER TABLE itemped ADD vei_cd_bico int4 NULL
--@= 73 add-column itemped
ALTER TABLE itemped ADD vei_cd_tanque int4 NULL
