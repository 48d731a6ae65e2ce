-- The run registry and exception log as the structure catalogues leave them on a station.
CREATE TABLE sistema_registro (
  sre_cd_registro integer NOT NULL,
  sre_ts_servidor timestamp without time zone DEFAULT now(),
  sre_ts_inicio timestamp without time zone DEFAULT now(),
  sre_ts_fim timestamp without time zone,
  sre_ds_ip varchar(20),
  sre_ds_nomeip varchar(50),
  sre_ds_app varchar(50),
  sre_ds_versao varchar(50),
  sre_ds_usuario varchar(30),
  sre_bl_aplicacao boolean,
  CONSTRAINT sistema_registro_pkey PRIMARY KEY (sre_cd_registro)
);
CREATE TABLE sistema_exception (
  sie_cd_exception serial NOT NULL,
  sie_cd_registro integer NOT NULL,
  sie_ts_servidor timestamp without time zone DEFAULT now(),
  sie_ts_evento timestamp without time zone DEFAULT now(),
  sie_ds_tipo varchar(20),
  sie_ds_classe varchar(200),
  sie_ds_unit varchar(200),
  sie_ds_formulario varchar(200),
  sie_ds_componente varchar(200),
  sie_ds_descricao text,
  CONSTRAINT sistema_exception_pkey PRIMARY KEY (sie_cd_exception)
);
