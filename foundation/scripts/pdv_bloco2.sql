-- Point-of-sale catalogue, block 2 (counter IDSCRIPTPDV of empresa), entries 472 to 1754; the registry list follows it as entries 1755 to 1828.
--
-- One entry per line "--@ <number> <kind> [<object>]"; the entry's text is every line after it up to the
-- next such line, sent to the server as it stands (no lines: an empty text). The number is the entry's
-- position and never changes: the counter in empresa records how far each database has got.
-- "--@= " in place of "--@ " marks an entry that does what the other programs of the family do at that
-- number. Every other entry is held only by its number: its text stands in for a statement
-- this program does not carry ("SELECT NULL /* ... */" changes nothing; a function body of its own is
-- created only where the database has none), and the counter that those programs share never moves over it.
--@ 472 create-extension movimento
CREATE SCHEMA IF NOT EXISTS movimento AUTHORIZATION postgres
--@ 473 add-column
SELECT NULL /* add-column */
--@ 474 add-column
SELECT NULL /* add-column */
--@ 475 create-table movimento.prevenda
SELECT NULL /* create-table movimento.prevenda */
--@ 476 add-column
SELECT NULL /* add-column */
--@ 477 add-column
SELECT NULL /* add-column */
--@ 478 add-column
SELECT NULL /* add-column */
--@ 479 create-table movimento.prevenda_item
SELECT NULL /* create-table movimento.prevenda_item */
--@ 480 add-column
SELECT NULL /* add-column */
--@ 481 update-rows
SELECT NULL /* update-rows */
--@ 482 add-column
SELECT NULL /* add-column */
--@ 483 create-table movimento.prevenda_prazo
SELECT NULL /* create-table movimento.prevenda_prazo */
--@ 484 add-column
SELECT NULL /* add-column */
--@ 485 add-column
SELECT NULL /* add-column */
--@ 486 alter-type
SELECT NULL /* alter-type */
--@ 487 add-column
SELECT NULL /* add-column */
--@ 488 create-table premiacao_acumulada
SELECT NULL /* create-table premiacao_acumulada */
--@ 489 add-column
SELECT NULL /* add-column */
--@ 490 add-column
SELECT NULL /* add-column */
--@ 491 create-table premiacao_acumulada_item
SELECT NULL /* create-table premiacao_acumulada_item */
--@ 492 create-view view_unidade_negocio
SELECT NULL /* create-view view_unidade_negocio */
--@ 493 add-column
SELECT NULL /* add-column */
--@ 494 add-column
SELECT NULL /* add-column */
--@ 495 add-column
SELECT NULL /* add-column */
--@ 496 create-table cliente_premiacao_acumulada
SELECT NULL /* create-table cliente_premiacao_acumulada */
--@ 497 placeholder
1
--@ 498 add-constraint
SELECT NULL /* add-constraint */
--@ 499 create-index
SELECT NULL /* create-index */
--@ 500 add-column
SELECT NULL /* add-column */
--@ 501 add-column
SELECT NULL /* add-column */
--@ 502 comment
SELECT NULL /* comment */
--@ 503 create-table centro_custo_cliente
SELECT NULL /* create-table centro_custo_cliente */
--@ 504 add-column
SELECT NULL /* add-column */
--@ 505 drop-view
SELECT NULL /* drop-view */
--@ 506 add-column
SELECT NULL /* add-column */
--@ 507 update-rows
SELECT NULL /* update-rows */
--@ 508 add-column
SELECT NULL /* add-column */
--@ 509 create-table fechamento_turno_pdv
SELECT NULL /* create-table fechamento_turno_pdv */
--@ 510 add-column
SELECT NULL /* add-column */
--@ 511 add-column
SELECT NULL /* add-column */
--@ 512 add-column
SELECT NULL /* add-column */
--@ 513 create-table caixa_movimento
SELECT NULL /* create-table caixa_movimento */
--@ 514 add-column
SELECT NULL /* add-column */
--@ 515 add-column
SELECT NULL /* add-column */
--@ 516 create-table sat_equipamento
SELECT NULL /* create-table sat_equipamento */
--@ 517 add-column
SELECT NULL /* add-column */
--@ 518 add-column
SELECT NULL /* add-column */
--@ 519 add-column
SELECT NULL /* add-column */
--@ 520 alter-type
SELECT NULL /* alter-type */
--@ 521 create-table cliente_centro_custo
SELECT NULL /* create-table cliente_centro_custo */
--@ 522 add-column
SELECT NULL /* add-column */
--@ 523 add-column
SELECT NULL /* add-column */
--@ 524 create-table venda_centro_custo
SELECT NULL /* create-table venda_centro_custo */
--@ 525 add-column
SELECT NULL /* add-column */
--@ 526 default-not-null
SELECT NULL /* default-not-null */
--@ 527 create-table pre_pago
SELECT NULL /* create-table pre_pago */
--@= 528 create-table sistema_registro
CREATE TABLE sistema_registro (
  sre_cd_registro integer NOT NULL,
  sre_ts_servidor timestamp without time zone DEFAULT now(),
  sre_ts_inicio timestamp without time zone DEFAULT now(),
  sre_ts_fim timestamp without time zone,
  sre_ds_ip varchar(20),
  sre_ds_nomeip varchar(50),
  sre_ds_app varchar(50),
  sre_ds_versao varchar(50),
  sre_ds_usuario varchar(3),
  CONSTRAINT sistema_registro_pkey PRIMARY KEY (sre_cd_registro)
)
--@= 529 create-table sistema_exception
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
)
--@ 530 create-sequence preset_codi_seq
SELECT NULL /* create-sequence preset_codi_seq */
--@ 531 add-column
SELECT NULL /* add-column */
--@ 532 update-rows
SELECT NULL /* update-rows */
--@ 533 add-column
SELECT NULL /* add-column */
--@ 534 add-column
SELECT NULL /* add-column */
--@ 535 create-table
SELECT NULL /* create-table */
--@ 536 add-column
SELECT NULL /* add-column */
--@ 537 add-column
SELECT NULL /* add-column */
--@ 538 add-column
SELECT NULL /* add-column */
--@ 539 create-view view_funcionario
SELECT NULL /* create-view view_funcionario */
--@ 540 drop-constraint
SELECT NULL /* drop-constraint */
--@ 541 add-column
SELECT NULL /* add-column */
--@ 542 add-column
SELECT NULL /* add-column */
--@ 543 add-column
SELECT NULL /* add-column */
--@ 544 add-column
SELECT NULL /* add-column */
--@ 545 add-column
SELECT NULL /* add-column */
--@ 546 add-column
SELECT NULL /* add-column */
--@= 547 alter-type sistema_registro
ALTER TABLE sistema_registro ALTER COLUMN sre_ds_usuario TYPE varchar(30)
--@ 548 add-column
SELECT NULL /* add-column */
--@ 549 update-rows
SELECT NULL /* update-rows */
--@ 550 add-column
SELECT NULL /* add-column */
--@ 551 placeholder
2
--@ 552 add-constraint
SELECT NULL /* add-constraint */
--@ 553 create-index
SELECT NULL /* create-index */
--@ 554 add-column
SELECT NULL /* add-column */
--@= 555 add-column empresa
ALTER TABLE empresa ADD IDSCRIPTCORRECAO integer
--@ 556 alter-type
SELECT NULL /* alter-type */
--@ 557 add-column
SELECT NULL /* add-column */
--@ 558 add-column
SELECT NULL /* add-column */
--@ 559 add-column
SELECT NULL /* add-column */
--@ 560 add-column
SELECT NULL /* add-column */
--@ 561 add-column
SELECT NULL /* add-column */
--@ 562 comment
SELECT NULL /* comment */
--@ 563 delete-rows
SELECT NULL /* delete-rows */
--@ 564 add-column
SELECT NULL /* add-column */
--@ 565 add-column
SELECT NULL /* add-column */
--@ 566 add-column
SELECT NULL /* add-column */
--@ 567 add-column
SELECT NULL /* add-column */
--@ 568 drop-view
SELECT NULL /* drop-view */
--@ 569 add-column
SELECT NULL /* add-column */
--@ 570 add-column
SELECT NULL /* add-column */
--@ 571 update-rows
SELECT NULL /* update-rows */
--@ 572 add-column
SELECT NULL /* add-column */
--@ 573 create-table centro_custo_produto
SELECT NULL /* create-table centro_custo_produto */
--@ 574 add-column
SELECT NULL /* add-column */
--@ 575 add-column
SELECT NULL /* add-column */
--@= 576 add-column empresa
ALTER TABLE empresa ADD unn_cd_pre_venda_dias_aberta integer NOT NULL DEFAULT 0
--@ 577 add-column
SELECT NULL /* add-column */
--@ 578 create-view view_produto
SELECT NULL /* create-view view_produto */
--@ 579 add-column
SELECT NULL /* add-column */
--@ 580 add-column
SELECT NULL /* add-column */
--@ 581 add-column
SELECT NULL /* add-column */
--@ 582 alter-type
SELECT NULL /* alter-type */
--@ 583 add-column
SELECT NULL /* add-column */
--@ 584 add-column
SELECT NULL /* add-column */
--@ 585 add-column
SELECT NULL /* add-column */
--@ 586 add-column
SELECT NULL /* add-column */
--@ 587 drop-table
SELECT NULL /* drop-table */
--@ 588 add-column
SELECT NULL /* add-column */
--@ 589 add-column
SELECT NULL /* add-column */
--@ 590 update-rows
SELECT NULL /* update-rows */
--@ 591 add-column
SELECT NULL /* add-column */
--@ 592 add-column
SELECT NULL /* add-column */
--@ 593 add-column
SELECT NULL /* add-column */
--@ 594 add-column
SELECT NULL /* add-column */
--@ 595 add-column
SELECT NULL /* add-column */
--@ 596 placeholder
3
--@ 597 add-constraint
SELECT NULL /* add-constraint */
--@ 598 create-index
SELECT NULL /* create-index */
--@ 599 add-column
SELECT NULL /* add-column */
--@ 600 add-column
SELECT NULL /* add-column */
--@ 601 add-column
SELECT NULL /* add-column */
--@ 602 add-column
SELECT NULL /* add-column */
--@ 603 add-column
SELECT NULL /* add-column */
--@ 604 add-column
SELECT NULL /* add-column */
--@ 605 create-table sistema_versao
SELECT NULL /* create-table sistema_versao */
--@ 606 add-column
SELECT NULL /* add-column */
--@ 607 update-rows
SELECT NULL /* update-rows */
--@ 608 add-column
SELECT NULL /* add-column */
--@ 609 alter-type
SELECT NULL /* alter-type */
--@ 610 add-column
SELECT NULL /* add-column */
--@ 611 comment
SELECT NULL /* comment */
--@ 612 add-column
SELECT NULL /* add-column */
--@ 613 add-column
SELECT NULL /* add-column */
--@ 614 create-view view_produto_tabela_preco
SELECT NULL /* create-view view_produto_tabela_preco */
--@ 615 add-column
SELECT NULL /* add-column */
--@ 616 add-column
SELECT NULL /* add-column */
--@ 617 add-column
SELECT NULL /* add-column */
--@ 618 add-column
SELECT NULL /* add-column */
--@ 619 add-column
SELECT NULL /* add-column */
--@ 620 add-column
SELECT NULL /* add-column */
--@ 621 drop-view
SELECT NULL /* drop-view */
--@ 622 add-column
SELECT NULL /* add-column */
--@ 623 default-not-null
SELECT NULL /* default-not-null */
--@ 624 create-sequence restaurante_item_id_seq
SELECT NULL /* create-sequence restaurante_item_id_seq */
--@ 625 add-column
SELECT NULL /* add-column */
--@ 626 add-column
SELECT NULL /* add-column */
--@ 627 update-rows
SELECT NULL /* update-rows */
--@ 628 add-column
SELECT NULL /* add-column */
--@ 629 add-column
SELECT NULL /* add-column */
--@ 630 add-column
SELECT NULL /* add-column */
--@ 631 add-column
SELECT NULL /* add-column */
--@ 632 add-column
SELECT NULL /* add-column */
--@ 633 add-column
SELECT NULL /* add-column */
--@ 634 create-table
SELECT NULL /* create-table */
--@= 635 create-table deposito_cofre
CREATE TABLE deposito_cofre (
  dec_cd_deposito_cofre serial NOT NULL,
  dec_vl_deposito numeric(18,2) NOT NULL,
  dec_ts_deposito timestamp without time zone NOT NULL DEFAULT current_timestamp,
  dec_ds_ref_deposito varchar NOT NULL,
  dec_ds_ref_funcionario varchar,
  dec_ds_terminal varchar,
  dec_ds_num_envelope varchar,
  dec_ds_tipo varchar,
  dec_cd_sangria integer,
  CONSTRAINT deposito_cofre_pkey PRIMARY KEY (dec_cd_deposito_cofre)
)
--@= 636 add-column funcionarios
ALTER TABLE funcionarios ADD fun_ds_ref_cofre varchar
--@ 637 alter-type
SELECT NULL /* alter-type */
--@= 638 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD san_vl_atual_servico numeric(18,2)
--@= 639 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD san_vl_atual_pre_pago numeric(18,2)
--@= 640 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD san_vl_atual_disponivel numeric(18,2)
--@= 641 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD san_vl_atual_total numeric(18,2)
--@= 642 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD san_vl_sangria_anterior_ope numeric(18,2)
--@= 643 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD san_vl_sangria_anterior_total numeric(18,2)
--@= 644 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD san_vl_atual_venda numeric(18,2)
--@= 645 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD san_vl_atual_suprimento numeric(18,2)
--@= 646 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD san_vl_atual_despesa numeric(18,2)
--@= 647 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD san_vl_atual_emprestimo numeric(18,2)
--@= 648 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD san_vl_atual_vale_funcionario numeric(18,2)
--@ 649 add-column
SELECT NULL /* add-column */
--@ 650 add-column
SELECT NULL /* add-column */
--@ 651 add-column
SELECT NULL /* add-column */
--@ 652 add-column
SELECT NULL /* add-column */
--@ 653 placeholder
4
--@ 654 add-constraint
SELECT NULL /* add-constraint */
--@ 655 create-index
SELECT NULL /* create-index */
--@ 656 add-column
SELECT NULL /* add-column */
--@= 657 add-column empresa
ALTER TABLE empresa ADD unn_cd_pre_venda_dias_aberta integer NOT NULL DEFAULT 0
--@ 658 add-column
SELECT NULL /* add-column */
--@ 659 add-column
SELECT NULL /* add-column */
--@ 660 update-rows
SELECT NULL /* update-rows */
--@ 661 add-column
SELECT NULL /* add-column */
--@ 662 add-column
SELECT NULL /* add-column */
--@ 663 create-view view_prazo
SELECT NULL /* create-view view_prazo */
--@ 664 drop-constraint
SELECT NULL /* drop-constraint */
--@ 665 add-column
SELECT NULL /* add-column */
--@ 666 add-column
SELECT NULL /* add-column */
--@ 667 add-column
SELECT NULL /* add-column */
--@ 668 add-column
SELECT NULL /* add-column */
--@ 669 add-column
SELECT NULL /* add-column */
--@ 670 create-table biometria
SELECT NULL /* create-table biometria */
--@ 671 add-column
SELECT NULL /* add-column */
--@ 672 add-column
SELECT NULL /* add-column */
--@ 673 add-column
SELECT NULL /* add-column */
--@ 674 comment
SELECT NULL /* comment */
--@ 675 add-column
SELECT NULL /* add-column */
--@ 676 add-column
SELECT NULL /* add-column */
--@ 677 alter-type
SELECT NULL /* alter-type */
--@ 678 update-rows
SELECT NULL /* update-rows */
--@ 679 add-column
SELECT NULL /* add-column */
--@ 680 add-column
SELECT NULL /* add-column */
--@ 681 add-column
SELECT NULL /* add-column */
--@ 682 add-column
SELECT NULL /* add-column */
--@ 683 add-column
SELECT NULL /* add-column */
--@ 684 add-column
SELECT NULL /* add-column */
--@ 685 add-column
SELECT NULL /* add-column */
--@ 686 create-table caixa_funcionario
SELECT NULL /* create-table caixa_funcionario */
--@ 687 add-column
SELECT NULL /* add-column */
--@ 688 add-column
SELECT NULL /* add-column */
--@ 689 drop-view
SELECT NULL /* drop-view */
--@ 690 add-column
SELECT NULL /* add-column */
--@ 691 add-column
SELECT NULL /* add-column */
--@ 692 add-column
SELECT NULL /* add-column */
--@ 693 add-column
SELECT NULL /* add-column */
--@ 694 update-rows
SELECT NULL /* update-rows */
--@ 695 add-column
SELECT NULL /* add-column */
--@ 696 add-column
SELECT NULL /* add-column */
--@ 697 placeholder
5
--@ 698 add-constraint
SELECT NULL /* add-constraint */
--@ 699 create-index
SELECT NULL /* create-index */
--@ 700 create-view view_cliente
SELECT NULL /* create-view view_cliente */
--@ 701 set-sequence
SELECT NULL /* set-sequence */
--@ 702 drop-object
SELECT NULL /* drop-object */
--@ 703 add-column
SELECT NULL /* add-column */
--@ 704 add-column
SELECT NULL /* add-column */
--@ 705 add-column
SELECT NULL /* add-column */
--@ 706 alter-type
SELECT NULL /* alter-type */
--@ 707 add-column
SELECT NULL /* add-column */
--@ 708 add-column
SELECT NULL /* add-column */
--@= 709 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD san_cd_caixa_funcionario integer
--@ 710 create-table atalhos_pdv
SELECT NULL /* create-table atalhos_pdv */
--@ 711 add-column
SELECT NULL /* add-column */
--@ 712 add-column
SELECT NULL /* add-column */
--@ 713 add-column
SELECT NULL /* add-column */
--@ 714 add-column
SELECT NULL /* add-column */
--@ 715 add-column
SELECT NULL /* add-column */
--@ 716 add-column
SELECT NULL /* add-column */
--@ 717 update-rows
SELECT NULL /* update-rows */
--@ 718 add-column
SELECT NULL /* add-column */
--@ 719 add-column
SELECT NULL /* add-column */
--@ 720 add-column
SELECT NULL /* add-column */
--@ 721 add-column
SELECT NULL /* add-column */
--@ 722 add-column
SELECT NULL /* add-column */
--@ 723 add-column
SELECT NULL /* add-column */
--@ 724 comment
SELECT NULL /* comment */
--@ 725 delete-rows
SELECT NULL /* delete-rows */
--@ 726 create-table transferencia_bancaria
SELECT NULL /* create-table transferencia_bancaria */
--@ 727 add-column
SELECT NULL /* add-column */
--@ 728 add-column
SELECT NULL /* add-column */
--@ 729 add-column
SELECT NULL /* add-column */
--@ 730 add-column
SELECT NULL /* add-column */
--@ 731 default-not-null
SELECT NULL /* default-not-null */
--@= 732 create-table conta
CREATE TABLE conta (
  con_cd_conta integer NOT NULL,
  con_ds_conta varchar(60) NOT NULL,
  con_ds_referencia varchar(5) NOT NULL
)
--@ 733 create-sequence restaurante_complemento_item_id_seq
SELECT NULL /* create-sequence restaurante_complemento_item_id_seq */
--@ 734 alter-type
SELECT NULL /* alter-type */
--@ 735 add-column
SELECT NULL /* add-column */
--@ 736 add-column
SELECT NULL /* add-column */
--@ 737 update-rows
SELECT NULL /* update-rows */
--@ 738 add-column
SELECT NULL /* add-column */
--@ 739 add-column
SELECT NULL /* add-column */
--@ 740 create-view view_usuario
SELECT NULL /* create-view view_usuario */
--@ 741 add-column
SELECT NULL /* add-column */
--@ 742 add-column
SELECT NULL /* add-column */
--@ 743 add-column
SELECT NULL /* add-column */
--@ 744 add-column
SELECT NULL /* add-column */
--@ 745 add-column
SELECT NULL /* add-column */
--@ 746 placeholder
6
--@ 747 add-constraint
SELECT NULL /* add-constraint */
--@ 748 create-index
SELECT NULL /* create-index */
--@ 749 add-column
SELECT NULL /* add-column */
--@ 750 drop-view
SELECT NULL /* drop-view */
--@ 751 add-column
SELECT NULL /* add-column */
--@ 752 add-column
SELECT NULL /* add-column */
--@ 753 add-column
SELECT NULL /* add-column */
--@ 754 create-table
SELECT NULL /* create-table */
--@ 755 add-column
SELECT NULL /* add-column */
--@ 756 add-column
SELECT NULL /* add-column */
--@ 757 update-rows
SELECT NULL /* update-rows */
--@ 758 add-column
SELECT NULL /* add-column */
--@ 759 create-table preset_bico_bomba
SELECT NULL /* create-table preset_bico_bomba */
--@ 760 add-column
SELECT NULL /* add-column */
--@ 761 add-column
SELECT NULL /* add-column */
--@ 762 add-column
SELECT NULL /* add-column */
--@ 763 alter-type
SELECT NULL /* alter-type */
--@ 764 add-column
SELECT NULL /* add-column */
--@ 765 add-column
SELECT NULL /* add-column */
--@ 766 add-column
SELECT NULL /* add-column */
--@ 767 add-column
SELECT NULL /* add-column */
--@ 768 create-table PRAZO_ADMINISTRADORA
SELECT NULL /* create-table PRAZO_ADMINISTRADORA */
--@ 769 add-column
SELECT NULL /* add-column */
--@ 770 add-column
SELECT NULL /* add-column */
--@ 771 add-column
SELECT NULL /* add-column */
--@ 772 add-column
SELECT NULL /* add-column */
--@ 773 add-column
SELECT NULL /* add-column */
--@ 774 update-rows
SELECT NULL /* update-rows */
--@ 775 create-view view_pdv
SELECT NULL /* create-view view_pdv */
--@ 776 drop-constraint
SELECT NULL /* drop-constraint */
--@ 777 add-column
SELECT NULL /* add-column */
--@ 778 add-column
SELECT NULL /* add-column */
--@ 779 comment
SELECT NULL /* comment */
--@ 780 add-column
SELECT NULL /* add-column */
--@ 781 create-table produto_localizacao
SELECT NULL /* create-table produto_localizacao */
--@ 782 add-column
SELECT NULL /* add-column */
--@ 783 add-column
SELECT NULL /* add-column */
--@ 784 add-column
SELECT NULL /* add-column */
--@ 785 add-column
SELECT NULL /* add-column */
--@ 786 add-column
SELECT NULL /* add-column */
--@ 787 add-column
SELECT NULL /* add-column */
--@ 788 alter-type
SELECT NULL /* alter-type */
--@ 789 add-column
SELECT NULL /* add-column */
--@ 790 add-column
SELECT NULL /* add-column */
--@ 791 create-table produto_localizacao_item
SELECT NULL /* create-table produto_localizacao_item */
--@= 792 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD san_vl_atual_fundo_caixa numeric(18,2)
--@ 793 placeholder
7
--@ 794 add-constraint
SELECT NULL /* add-constraint */
--@ 795 create-index
SELECT NULL /* create-index */
--@ 796 add-column
SELECT NULL /* add-column */
--@ 797 update-rows
SELECT NULL /* update-rows */
--@ 798 add-column
SELECT NULL /* add-column */
--@ 799 add-column
SELECT NULL /* add-column */
--@ 800 add-column
SELECT NULL /* add-column */
--@ 801 add-column
SELECT NULL /* add-column */
--@ 802 add-column
SELECT NULL /* add-column */
--@ 803 add-column
SELECT NULL /* add-column */
--@ 804 create-table ordem_pagamento
SELECT NULL /* create-table ordem_pagamento */
--@ 805 add-column
SELECT NULL /* add-column */
--@ 806 drop-view
SELECT NULL /* drop-view */
--@ 807 drop-table
SELECT NULL /* drop-table */
--@ 808 drop-column
SELECT NULL /* drop-column */
--@ 809 alter-sequence
SELECT NULL /* alter-sequence */
--@ 810 add-column
SELECT NULL /* add-column */
--@ 811 add-column
SELECT NULL /* add-column */
--@ 812 add-column
SELECT NULL /* add-column */
--@ 813 add-column
SELECT NULL /* add-column */
--@ 814 add-column
SELECT NULL /* add-column */
--@ 815 add-column
SELECT NULL /* add-column */
--@ 816 create-view view_cliente_prazo
SELECT NULL /* create-view view_cliente_prazo */
--@ 817 update-rows
SELECT NULL /* update-rows */
--@ 818 add-column
SELECT NULL /* add-column */
--@ 819 create-table troca_valores
SELECT NULL /* create-table troca_valores */
--@ 820 add-column
SELECT NULL /* add-column */
--@ 821 add-column
SELECT NULL /* add-column */
--@ 822 alter-type
SELECT NULL /* alter-type */
--@ 823 add-column
SELECT NULL /* add-column */
--@ 824 add-column
SELECT NULL /* add-column */
--@ 825 add-column
SELECT NULL /* add-column */
--@ 826 add-column
SELECT NULL /* add-column */
--@ 827 add-column
SELECT NULL /* add-column */
--@ 828 create-table cheque_troco_caixa
SELECT NULL /* create-table cheque_troco_caixa */
--@ 829 add-column
SELECT NULL /* add-column */
--@ 830 default-not-null
SELECT NULL /* default-not-null */
--@= 831 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD san_vl_atual_troco_troca_val numeric(18,2)
--@ 832 create-sequence itemped_seq
SELECT NULL /* create-sequence itemped_seq */
--@ 833 add-column
SELECT NULL /* add-column */
--@ 834 comment
SELECT NULL /* comment */
--@ 835 add-column
SELECT NULL /* add-column */
--@ 836 add-column
SELECT NULL /* add-column */
--@ 837 update-rows
SELECT NULL /* update-rows */
--@ 838 add-column
SELECT NULL /* add-column */
--@ 839 add-column
SELECT NULL /* add-column */
--@ 840 add-column
SELECT NULL /* add-column */
--@ 841 add-column
SELECT NULL /* add-column */
--@ 842 create-table cfop
SELECT NULL /* create-table cfop */
--@ 843 placeholder
8
--@ 844 add-constraint
SELECT NULL /* add-constraint */
--@ 845 create-index
SELECT NULL /* create-index */
--@ 846 add-column
SELECT NULL /* add-column */
--@ 847 add-column
SELECT NULL /* add-column */
--@ 848 add-column
SELECT NULL /* add-column */
--@ 849 add-column
SELECT NULL /* add-column */
--@ 850 add-column
SELECT NULL /* add-column */
--@ 851 alter-type
SELECT NULL /* alter-type */
--@ 852 add-column
SELECT NULL /* add-column */
--@ 853 add-column
SELECT NULL /* add-column */
--@ 854 create-table funcionario_prazo
SELECT NULL /* create-table funcionario_prazo */
--@ 855 add-column
SELECT NULL /* add-column */
--@ 856 create-view view_produto_tribut_icms
SELECT NULL /* create-view view_produto_tribut_icms */
--@ 857 add-column
SELECT NULL /* add-column */
--@ 858 update-rows
SELECT NULL /* update-rows */
--@ 859 add-column
SELECT NULL /* add-column */
--@ 860 add-column
SELECT NULL /* add-column */
--@ 861 create-table
SELECT NULL /* create-table */
--@ 862 add-column
SELECT NULL /* add-column */
--@ 863 add-column
SELECT NULL /* add-column */
--@ 864 add-column
SELECT NULL /* add-column */
--@ 865 drop-view
SELECT NULL /* drop-view */
--@ 866 add-column
SELECT NULL /* add-column */
--@ 867 create-table cartao_afericao
SELECT NULL /* create-table cartao_afericao */
--@ 868 add-column
SELECT NULL /* add-column */
--@ 869 add-column
SELECT NULL /* add-column */
--@ 870 add-column
SELECT NULL /* add-column */
--@ 871 add-column
SELECT NULL /* add-column */
--@ 872 add-column
SELECT NULL /* add-column */
--@ 873 add-column
SELECT NULL /* add-column */
--@ 874 add-column
SELECT NULL /* add-column */
--@ 875 update-rows
SELECT NULL /* update-rows */
--@ 876 add-column
SELECT NULL /* add-column */
--@ 877 create-table tanque_medida_manual
SELECT NULL /* create-table tanque_medida_manual */
--@ 878 add-column
SELECT NULL /* add-column */
--@ 879 alter-type
SELECT NULL /* alter-type */
--@ 880 add-column
SELECT NULL /* add-column */
--@ 881 add-column
SELECT NULL /* add-column */
--@ 882 add-column
SELECT NULL /* add-column */
--@ 883 add-column
SELECT NULL /* add-column */
--@ 884 comment
SELECT NULL /* comment */
--@ 885 delete-rows
SELECT NULL /* delete-rows */
--@ 886 add-column
SELECT NULL /* add-column */
--@ 887 add-column
SELECT NULL /* add-column */
--@ 888 placeholder
9
--@ 889 add-constraint
SELECT NULL /* add-constraint */
--@ 890 create-index
SELECT NULL /* create-index */
--@ 891 create-table restaurante_conferencia_impressora
SELECT NULL /* create-table restaurante_conferencia_impressora */
--@ 892 add-column
SELECT NULL /* add-column */
--@ 893 add-column
SELECT NULL /* add-column */
--@ 894 add-column
SELECT NULL /* add-column */
--@ 895 create-view view_produto_tribut_pis_cofins
SELECT NULL /* create-view view_produto_tribut_pis_cofins */
--@ 896 drop-constraint
SELECT NULL /* drop-constraint */
--@ 897 add-column
SELECT NULL /* add-column */
--@ 898 update-rows
SELECT NULL /* update-rows */
--@ 899 add-column
SELECT NULL /* add-column */
--@ 900 add-column
SELECT NULL /* add-column */
--@ 901 add-column
SELECT NULL /* add-column */
--@ 902 add-column
SELECT NULL /* add-column */
--@ 903 create-table complementos
SELECT NULL /* create-table complementos */
--@ 904 add-column
SELECT NULL /* add-column */
--@ 905 add-column
SELECT NULL /* add-column */
--@ 906 add-column
SELECT NULL /* add-column */
--@ 907 add-column
SELECT NULL /* add-column */
--@ 908 alter-type
SELECT NULL /* alter-type */
--@ 909 add-column
SELECT NULL /* add-column */
--@ 910 add-column
SELECT NULL /* add-column */
--@ 911 add-column
SELECT NULL /* add-column */
--@ 912 create-table observacoes_preparo
SELECT NULL /* create-table observacoes_preparo */
--@ 913 add-column
SELECT NULL /* add-column */
--@ 914 add-column
SELECT NULL /* add-column */
--@ 915 update-rows
SELECT NULL /* update-rows */
--@ 916 add-column
SELECT NULL /* add-column */
--@= 917 add-column conta
ALTER TABLE conta ADD con_bl_cheque_troco boolean NOT NULL DEFAULT false
--@= 918 add-column conta
ALTER TABLE conta ADD con_cd_sequencial integer
--@= 919 add-column conta
ALTER TABLE conta ADD con_ds_md5 varchar(32) NOT NULL DEFAULT md5(random()::text)
--@= 920 add-column conta
ALTER TABLE conta ADD con_bl_recebe_transferencia boolean NOT NULL DEFAULT false
--@ 921 add-column
SELECT NULL /* add-column */
--@ 922 add-column
SELECT NULL /* add-column */
--@ 923 add-column
SELECT NULL /* add-column */
--@ 924 drop-view
SELECT NULL /* drop-view */
--@ 925 add-column
SELECT NULL /* add-column */
--@ 926 add-column
SELECT NULL /* add-column */
--@ 927 create-table produto_complementos
SELECT NULL /* create-table produto_complementos */
--@= 928 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD cre_vl_vale numeric(18,2)
--@ 929 add-column
SELECT NULL /* add-column */
--@ 930 add-column
SELECT NULL /* add-column */
--@ 931 default-not-null
SELECT NULL /* default-not-null */
--@ 932 create-sequence venda_item_variavel_seq
SELECT NULL /* create-sequence venda_item_variavel_seq */
--@ 933 add-column
SELECT NULL /* add-column */
--@ 934 add-column
SELECT NULL /* add-column */
--@ 935 create-view view_produto_unidade_negocio
SELECT NULL /* create-view view_produto_unidade_negocio */
--@ 936 add-column
SELECT NULL /* add-column */
--@ 937 add-column
SELECT NULL /* add-column */
--@ 938 add-column
SELECT NULL /* add-column */
--@ 939 update-rows
SELECT NULL /* update-rows */
--@ 940 placeholder
10
--@ 941 add-constraint
SELECT NULL /* add-constraint */
--@ 942 create-index
SELECT NULL /* create-index */
--@ 943 alter-type
SELECT NULL /* alter-type */
--@ 944 add-column
SELECT NULL /* add-column */
--@ 945 create-table produto_observacoes_preparo
SELECT NULL /* create-table produto_observacoes_preparo */
--@ 946 add-column
SELECT NULL /* add-column */
--@ 947 comment
SELECT NULL /* comment */
--@ 948 add-column
SELECT NULL /* add-column */
--@ 949 add-column
SELECT NULL /* add-column */
--@ 950 add-column
SELECT NULL /* add-column */
--@ 951 add-column
SELECT NULL /* add-column */
--@ 952 add-column
SELECT NULL /* add-column */
--@ 953 add-column
SELECT NULL /* add-column */
--@ 954 create-table venda_item_variavel
SELECT NULL /* create-table venda_item_variavel */
--@ 955 add-column
SELECT NULL /* add-column */
--@ 956 add-column
SELECT NULL /* add-column */
--@ 957 add-column
SELECT NULL /* add-column */
--@ 958 add-column
SELECT NULL /* add-column */
--@ 959 update-rows
SELECT NULL /* update-rows */
--@ 960 add-column
SELECT NULL /* add-column */
--@ 961 add-column
SELECT NULL /* add-column */
--@ 962 add-column
SELECT NULL /* add-column */
--@ 963 add-column
SELECT NULL /* add-column */
--@ 964 create-table venda_item_observacao
SELECT NULL /* create-table venda_item_observacao */
--@ 965 add-column
SELECT NULL /* add-column */
--@ 966 add-column
SELECT NULL /* add-column */
--@ 967 add-column
SELECT NULL /* add-column */
--@ 968 create-table
SELECT NULL /* create-table */
--@ 969 alter-type
SELECT NULL /* alter-type */
--@ 970 add-column
SELECT NULL /* add-column */
--@ 971 add-column
SELECT NULL /* add-column */
--@ 972 add-column
SELECT NULL /* add-column */
--@ 973 create-view view_cidade
SELECT NULL /* create-view view_cidade */
--@ 974 add-column
SELECT NULL /* add-column */
--@ 975 create-table restaurante_complementos_itens_mesas
SELECT NULL /* create-table restaurante_complementos_itens_mesas */
--@ 976 add-column
SELECT NULL /* add-column */
--@ 977 add-column
SELECT NULL /* add-column */
--@ 978 update-rows
SELECT NULL /* update-rows */
--@= 979 add-column conta
ALTER TABLE conta ADD con_bl_sangria_pdv boolean NOT NULL DEFAULT false
--@= 980 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD cre_cd_conta integer
--@ 981 add-column
SELECT NULL /* add-column */
--@ 982 add-column
SELECT NULL /* add-column */
--@ 983 add-column
SELECT NULL /* add-column */
--@= 984 add-column conta
ALTER TABLE conta ADD con_bl_sangria_cofre boolean NOT NULL DEFAULT false
--@ 985 drop-view
SELECT NULL /* drop-view */
--@ 986 add-column
SELECT NULL /* add-column */
--@ 987 add-column
SELECT NULL /* add-column */
--@ 988 placeholder
11
--@ 989 add-constraint
SELECT NULL /* add-constraint */
--@ 990 create-index
SELECT NULL /* create-index */
--@ 991 add-column
SELECT NULL /* add-column */
--@ 992 create-table restaurante_itens_observacoes
SELECT NULL /* create-table restaurante_itens_observacoes */
--@ 993 add-column
SELECT NULL /* add-column */
--@ 994 add-column
SELECT NULL /* add-column */
--@ 995 add-column
SELECT NULL /* add-column */
--@ 996 add-column
SELECT NULL /* add-column */
--@ 997 add-column
SELECT NULL /* add-column */
--@ 998 comment
SELECT NULL /* comment */
--@ 999 add-column
SELECT NULL /* add-column */
--@ 1000 alter-type
SELECT NULL /* alter-type */
--@ 1001 add-column
SELECT NULL /* add-column */
--@ 1002 update-rows
SELECT NULL /* update-rows */
--@ 1003 add-column
SELECT NULL /* add-column */
--@ 1004 create-table comanda
SELECT NULL /* create-table comanda */
--@ 1005 add-column
SELECT NULL /* add-column */
--@= 1006 add-column conta
ALTER TABLE conta ADD con_ds_chave_moraven_bank varchar(50)
--@ 1007 add-column
SELECT NULL /* add-column */
--@ 1008 add-column
SELECT NULL /* add-column */
--@ 1009 add-column
SELECT NULL /* add-column */
--@ 1010 add-column
SELECT NULL /* add-column */
--@ 1011 add-column
SELECT NULL /* add-column */
--@ 1012 add-column
SELECT NULL /* add-column */
--@ 1013 create-table venda_motorista
SELECT NULL /* create-table venda_motorista */
--@ 1014 create-view view_estoque_disponivel
SELECT NULL /* create-view view_estoque_disponivel */
--@ 1015 drop-constraint
SELECT NULL /* drop-constraint */
--@ 1016 add-column
SELECT NULL /* add-column */
--@ 1017 add-column
SELECT NULL /* add-column */
--@ 1018 add-column
SELECT NULL /* add-column */
--@ 1019 add-column
SELECT NULL /* add-column */
--@ 1020 update-rows
SELECT NULL /* update-rows */
--@ 1021 add-column
SELECT NULL /* add-column */
--@ 1022 add-column
SELECT NULL /* add-column */
--@ 1023 add-column
SELECT NULL /* add-column */
--@ 1024 drop-table
SELECT NULL /* drop-table */
--@ 1025 add-column
SELECT NULL /* add-column */
--@ 1026 create-table pdv_bico
SELECT NULL /* create-table pdv_bico */
--@ 1027 add-column
SELECT NULL /* add-column */
--@ 1028 add-column
SELECT NULL /* add-column */
--@ 1029 alter-type
SELECT NULL /* alter-type */
--@ 1030 add-column
SELECT NULL /* add-column */
--@ 1031 add-column
SELECT NULL /* add-column */
--@ 1032 default-not-null
SELECT NULL /* default-not-null */
--@ 1033 create-sequence venda_item_obervacao_seq
SELECT NULL /* create-sequence venda_item_obervacao_seq */
--@ 1034 add-column
SELECT NULL /* add-column */
--@ 1035 add-column
SELECT NULL /* add-column */
--@ 1036 placeholder
12
--@ 1037 add-constraint
SELECT NULL /* add-constraint */
--@ 1038 create-index
SELECT NULL /* create-index */
--@= 1039 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD san_vl_atual_transferencia numeric(18,2)
--@ 1040 add-column
SELECT NULL /* add-column */
--@= 1041 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD cre_ts_coleta timestamp
--@ 1042 create-table venda_atual
SELECT NULL /* create-table venda_atual */
--@ 1043 add-column
SELECT NULL /* add-column */
--@ 1044 add-column
SELECT NULL /* add-column */
--@ 1045 update-rows
SELECT NULL /* update-rows */
--@ 1046 add-column
SELECT NULL /* add-column */
--@ 1047 add-column
SELECT NULL /* add-column */
--@ 1048 drop-view
SELECT NULL /* drop-view */
--@ 1049 add-column
SELECT NULL /* add-column */
--@ 1050 add-column
SELECT NULL /* add-column */
--@ 1051 add-column
SELECT NULL /* add-column */
--@ 1052 add-column
SELECT NULL /* add-column */
--@ 1053 create-table prazo_tabela_preco
SELECT NULL /* create-table prazo_tabela_preco */
--@ 1054 comment
SELECT NULL /* comment */
--@ 1055 delete-rows
SELECT NULL /* delete-rows */
--@ 1056 add-column
SELECT NULL /* add-column */
--@ 1057 add-column
SELECT NULL /* add-column */
--@ 1058 create-view preco_especial
SELECT NULL /* create-view preco_especial */
--@ 1059 add-column
SELECT NULL /* add-column */
--@ 1060 add-column
SELECT NULL /* add-column */
--@ 1061 add-column
SELECT NULL /* add-column */
--@ 1062 alter-type
SELECT NULL /* alter-type */
--@ 1063 add-column
SELECT NULL /* add-column */
--@ 1064 add-column
SELECT NULL /* add-column */
--@ 1065 update-rows
SELECT NULL /* update-rows */
--@ 1066 add-column
SELECT NULL /* add-column */
--@ 1067 create-table administradora_parcelamento
SELECT NULL /* create-table administradora_parcelamento */
--@ 1068 add-column
SELECT NULL /* add-column */
--@ 1069 add-column
SELECT NULL /* add-column */
--@ 1070 add-column
SELECT NULL /* add-column */
--@ 1071 add-column
SELECT NULL /* add-column */
--@ 1072 add-column
SELECT NULL /* add-column */
--@ 1073 add-column
SELECT NULL /* add-column */
--@ 1074 add-column
SELECT NULL /* add-column */
--@ 1075 create-table pix_pre_pago
SELECT NULL /* create-table pix_pre_pago */
--@ 1076 add-column
SELECT NULL /* add-column */
--@ 1077 add-column
SELECT NULL /* add-column */
--@ 1078 create-table
SELECT NULL /* create-table */
--@ 1079 add-column
SELECT NULL /* add-column */
--@ 1080 add-column
SELECT NULL /* add-column */
--@ 1081 update-rows
SELECT NULL /* update-rows */
--@ 1082 add-column
SELECT NULL /* add-column */
--@ 1083 add-column
SELECT NULL /* add-column */
--@ 1084 placeholder
13
--@ 1085 add-constraint
SELECT NULL /* add-constraint */
--@ 1086 create-index
SELECT NULL /* create-index */
--@ 1087 add-column
SELECT NULL /* add-column */
--@ 1088 add-column
SELECT NULL /* add-column */
--@ 1089 create-table produto_integracao
SELECT NULL /* create-table produto_integracao */
--@ 1090 alter-type
SELECT NULL /* alter-type */
--@ 1091 add-column
SELECT NULL /* add-column */
--@ 1092 add-column
SELECT NULL /* add-column */
--@ 1093 add-column
SELECT NULL /* add-column */
--@ 1094 create-view preco_especial_cortesia
SELECT NULL /* create-view preco_especial_cortesia */
--@ 1095 add-column
SELECT NULL /* add-column */
--@ 1096 add-column
SELECT NULL /* add-column */
--@ 1097 add-column
SELECT NULL /* add-column */
--@ 1098 add-column
SELECT NULL /* add-column */
--@ 1099 create-table venda_cupom
SELECT NULL /* create-table venda_cupom */
--@ 1100 create-function valida_pedido_turno_aberto
CREATE FUNCTION valida_pedido_turno_aberto() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  -- The shift rules of a sale belong to the point-of-sale programs, which replace this body.
  RETURN NEW;
END;
$$
--@ 1101 add-column
SELECT NULL /* add-column */
--@ 1102 add-column
SELECT NULL /* add-column */
--@ 1103 update-rows
SELECT NULL /* update-rows */
--@ 1104 add-column
SELECT NULL /* add-column */
--@ 1105 drop-view
SELECT NULL /* drop-view */
--@ 1106 add-column
SELECT NULL /* add-column */
--@ 1107 comment
SELECT NULL /* comment */
--@ 1108 add-column
SELECT NULL /* add-column */
--@ 1109 add-column
SELECT NULL /* add-column */
--@ 1110 add-column
SELECT NULL /* add-column */
--@ 1111 add-column
SELECT NULL /* add-column */
--@ 1112 create-table venda_valor
SELECT NULL /* create-table venda_valor */
--@ 1113 add-column
SELECT NULL /* add-column */
--@ 1114 add-column
SELECT NULL /* add-column */
--@ 1115 add-column
SELECT NULL /* add-column */
--@ 1116 add-column
SELECT NULL /* add-column */
--@ 1117 alter-type
SELECT NULL /* alter-type */
--@ 1118 add-column
SELECT NULL /* add-column */
--@ 1119 add-column
SELECT NULL /* add-column */
--@ 1120 add-column
SELECT NULL /* add-column */
--@ 1121 update-rows
SELECT NULL /* update-rows */
--@ 1122 add-column
SELECT NULL /* add-column */
--@ 1123 create-table cupom_desconto
SELECT NULL /* create-table cupom_desconto */
--@ 1124 add-column
SELECT NULL /* add-column */
--@ 1125 add-column
SELECT NULL /* add-column */
--@ 1126 add-column
SELECT NULL /* add-column */
--@ 1127 add-column
SELECT NULL /* add-column */
--@ 1128 add-column
SELECT NULL /* add-column */
--@ 1129 placeholder
14
--@ 1130 add-constraint
SELECT NULL /* add-constraint */
--@ 1131 create-index
SELECT NULL /* create-index */
--@ 1132 create-view
SELECT NULL /* create-view */
--@ 1133 default-not-null
SELECT NULL /* default-not-null */
--@ 1134 create-sequence restaurante_pedido_impressora_rpi_cd_pedido_seq
SELECT NULL /* create-sequence restaurante_pedido_impressora_rpi_cd_pedido_seq */
--@ 1135 drop-constraint
SELECT NULL /* drop-constraint */
--@ 1136 set-sequence
SELECT NULL /* set-sequence */
--@ 1137 alter-column
SELECT NULL /* alter-column */
--@ 1138 drop-object
SELECT NULL /* drop-object */
--@ 1139 add-column
SELECT NULL /* add-column */
--@ 1140 add-column
SELECT NULL /* add-column */
--@ 1141 create-table cupom_desconto_produto
SELECT NULL /* create-table cupom_desconto_produto */
--@ 1142 add-column
SELECT NULL /* add-column */
--@ 1143 add-column
SELECT NULL /* add-column */
--@ 1144 add-column
SELECT NULL /* add-column */
--@ 1145 add-column
SELECT NULL /* add-column */
--@ 1146 update-rows
SELECT NULL /* update-rows */
--@ 1147 add-column
SELECT NULL /* add-column */
--@ 1148 add-column
SELECT NULL /* add-column */
--@ 1149 add-column
SELECT NULL /* add-column */
--@ 1150 alter-type
SELECT NULL /* alter-type */
--@ 1151 create-table recebe_operacao
SELECT NULL /* create-table recebe_operacao */
--@ 1152 create-table texto_impressora
SELECT NULL /* create-table texto_impressora */
--@= 1153 create-table saque_cofre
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
--@ 1154 add-column
SELECT NULL /* add-column */
--@ 1155 add-column
SELECT NULL /* add-column */
--@ 1156 add-column
SELECT NULL /* add-column */
--@ 1157 add-column
SELECT NULL /* add-column */
--@ 1158 add-column
SELECT NULL /* add-column */
--@ 1159 add-column
SELECT NULL /* add-column */
--@ 1160 add-column
SELECT NULL /* add-column */
--@ 1161 add-column
SELECT NULL /* add-column */
--@ 1162 comment
SELECT NULL /* comment */
--@ 1163 add-column
SELECT NULL /* add-column */
--@ 1164 drop-view
SELECT NULL /* drop-view */
--@ 1165 add-column
SELECT NULL /* add-column */
--@ 1166 update-rows
SELECT NULL /* update-rows */
--@ 1167 add-column
SELECT NULL /* add-column */
--@ 1168 add-column
SELECT NULL /* add-column */
--@ 1169 add-column
SELECT NULL /* add-column */
--@ 1170 add-column
SELECT NULL /* add-column */
--@ 1171 add-column
SELECT NULL /* add-column */
--@ 1172 add-column
SELECT NULL /* add-column */
--@ 1173 create-view
SELECT NULL /* create-view */
--@ 1174 add-column
SELECT NULL /* add-column */
--@ 1175 add-column
SELECT NULL /* add-column */
--@ 1176 add-column
SELECT NULL /* add-column */
--@ 1177 alter-type
SELECT NULL /* alter-type */
--@ 1178 add-column
SELECT NULL /* add-column */
--@ 1179 add-column
SELECT NULL /* add-column */
--@ 1180 placeholder
15
--@ 1181 add-constraint
SELECT NULL /* add-constraint */
--@ 1182 create-index
SELECT NULL /* create-index */
--@ 1183 add-column
SELECT NULL /* add-column */
--@ 1184 add-column
SELECT NULL /* add-column */
--@ 1185 update-rows
SELECT NULL /* update-rows */
--@ 1186 add-column
SELECT NULL /* add-column */
--@ 1187 add-column
SELECT NULL /* add-column */
--@ 1188 create-table
SELECT NULL /* create-table */
--@ 1189 add-column
SELECT NULL /* add-column */
--@ 1190 add-column
SELECT NULL /* add-column */
--@ 1191 add-column
SELECT NULL /* add-column */
--@ 1192 add-column
SELECT NULL /* add-column */
--@ 1193 create-table preco_pro_frotas
SELECT NULL /* create-table preco_pro_frotas */
--@ 1194 add-column
SELECT NULL /* add-column */
--@ 1195 add-column
SELECT NULL /* add-column */
--@ 1196 add-column
SELECT NULL /* add-column */
--@ 1197 add-column
SELECT NULL /* add-column */
--@ 1198 add-column
SELECT NULL /* add-column */
--@ 1199 add-column
SELECT NULL /* add-column */
--@ 1200 create-function set_abt_vl_preco_cadastro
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
--@ 1201 update-rows
SELECT NULL /* update-rows */
--@ 1202 add-column
SELECT NULL /* add-column */
--@ 1203 add-column
SELECT NULL /* add-column */
--@ 1204 alter-type
SELECT NULL /* alter-type */
--@ 1205 add-column
SELECT NULL /* add-column */
--@ 1206 add-column
SELECT NULL /* add-column */
--@ 1207 add-column
SELECT NULL /* add-column */
--@ 1208 create-view
SELECT NULL /* create-view */
--@ 1209 add-column
SELECT NULL /* add-column */
--@ 1210 create-function abastecimentos_fc_string_full_duplicata
CREATE FUNCTION abastecimentos_fc_string_full_duplicata() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  -- The error state and its code belong to the point-of-sale programs, which replace this body.
  RETURN NEW;
END;
$$
--@ 1211 add-column
SELECT NULL /* add-column */
--@ 1212 comment
SELECT NULL /* comment */
--@ 1213 delete-rows
SELECT NULL /* delete-rows */
--@ 1214 create-table imagem_status_bico
SELECT NULL /* create-table imagem_status_bico */
--@ 1215 add-column
SELECT NULL /* add-column */
--@ 1216 add-column
SELECT NULL /* add-column */
--@ 1217 add-column
SELECT NULL /* add-column */
--@ 1218 add-column
SELECT NULL /* add-column */
--@ 1219 drop-view
SELECT NULL /* drop-view */
--@ 1220 create-function abastecimentos_fc_pago
CREATE FUNCTION abastecimentos_fc_pago() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  -- The payment rules of a fuelling belong to the point-of-sale programs, which replace this body.
  RETURN NEW;
END;
$$
--@ 1221 create-trigger abastecimento_pago
CREATE TRIGGER abastecimento_pago BEFORE UPDATE ON abastecimentos
FOR EACH ROW EXECUTE PROCEDURE abastecimentos_fc_pago()
--@ 1222 add-column
SELECT NULL /* add-column */
--@ 1223 add-column
SELECT NULL /* add-column */
--@ 1224 update-rows
SELECT NULL /* update-rows */
--@ 1225 add-column
SELECT NULL /* add-column */
--@ 1226 add-column
SELECT NULL /* add-column */
--@ 1227 add-column
SELECT NULL /* add-column */
--@ 1228 placeholder
16
--@ 1229 add-constraint
SELECT NULL /* add-constraint */
--@ 1230 create-function abastecimentos_valida
CREATE FUNCTION abastecimentos_valida() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  -- The validation of a fuelling belongs to the point-of-sale programs, which replace this body.
  RETURN NEW;
END;
$$
--@ 1231 create-trigger abastecimento_validacao
CREATE TRIGGER abastecimento_validacao BEFORE INSERT OR UPDATE ON abastecimentos
FOR EACH ROW EXECUTE PROCEDURE abastecimentos_valida()
--@ 1232 create-index
SELECT NULL /* create-index */
--@ 1233 add-column
SELECT NULL /* add-column */
--@ 1234 add-column
SELECT NULL /* add-column */
--@ 1235 default-not-null
SELECT NULL /* default-not-null */
--@ 1236 create-sequence tmpay_nsu
SELECT NULL /* create-sequence tmpay_nsu */
--@ 1237 add-column
SELECT NULL /* add-column */
--@ 1238 add-column
SELECT NULL /* add-column */
--@ 1239 create-table venda_abasteceai
SELECT NULL /* create-table venda_abasteceai */
--@ 1240 create-function abastecimentos_fc_alteracao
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
--@ 1241 create-trigger abastecimento_alteracao
CREATE TRIGGER abastecimento_alteracao BEFORE UPDATE ON abastecimentos
FOR EACH ROW EXECUTE PROCEDURE abastecimentos_fc_alteracao()
--@ 1242 alter-type
SELECT NULL /* alter-type */
--@ 1243 add-column
SELECT NULL /* add-column */
--@ 1244 add-column
SELECT NULL /* add-column */
--@ 1245 add-column
SELECT NULL /* add-column */
--@ 1246 add-column
SELECT NULL /* add-column */
--@ 1247 drop-table
SELECT NULL /* drop-table */
--@ 1248 add-column
SELECT NULL /* add-column */
--@ 1249 add-column
SELECT NULL /* add-column */
--@ 1250 update-rows
SELECT NULL /* update-rows */
--@ 1251 add-column
SELECT NULL /* add-column */
--@ 1252 add-column
SELECT NULL /* add-column */
--@ 1253 add-column
SELECT NULL /* add-column */
--@ 1254 add-column
SELECT NULL /* add-column */
--@ 1255 create-view
SELECT NULL /* create-view */
--@ 1256 drop-constraint
SELECT NULL /* drop-constraint */
--@ 1257 add-column
SELECT NULL /* add-column */
--@ 1258 add-column
SELECT NULL /* add-column */
--@ 1259 add-column
SELECT NULL /* add-column */
--@ 1260 create-table cripto
SELECT NULL /* create-table cripto */
--@ 1261 add-column
SELECT NULL /* add-column */
--@ 1262 add-column
SELECT NULL /* add-column */
--@ 1263 add-column
SELECT NULL /* add-column */
--@ 1264 add-column
SELECT NULL /* add-column */
--@ 1265 add-column
SELECT NULL /* add-column */
--@ 1266 update-rows
SELECT NULL /* update-rows */
--@ 1267 add-column
SELECT NULL /* add-column */
--@ 1268 alter-type
SELECT NULL /* alter-type */
--@ 1269 add-column
SELECT NULL /* add-column */
--@ 1270 comment
SELECT NULL /* comment */
--@ 1271 add-column
SELECT NULL /* add-column */
--@ 1272 add-column
SELECT NULL /* add-column */
--@ 1273 add-column
SELECT NULL /* add-column */
--@ 1274 add-column
SELECT NULL /* add-column */
--@ 1275 add-column
SELECT NULL /* add-column */
--@ 1276 add-column
SELECT NULL /* add-column */
--@ 1277 placeholder
17
--@ 1278 add-constraint
SELECT NULL /* add-constraint */
--@ 1279 create-index
SELECT NULL /* create-index */
--@ 1280 create-table indicador_registros
SELECT NULL /* create-table indicador_registros */
--@ 1281 add-column
SELECT NULL /* add-column */
--@ 1282 add-column
SELECT NULL /* add-column */
--@ 1283 drop-view
SELECT NULL /* drop-view */
--@ 1284 add-column
SELECT NULL /* add-column */
--@ 1285 add-column
SELECT NULL /* add-column */
--@ 1286 add-column
SELECT NULL /* add-column */
--@ 1287 update-rows
SELECT NULL /* update-rows */
--@ 1288 add-column
SELECT NULL /* add-column */
--@ 1289 add-column
SELECT NULL /* add-column */
--@ 1290 add-column
SELECT NULL /* add-column */
--@ 1291 create-view
SELECT NULL /* create-view */
--@ 1292 add-column
SELECT NULL /* add-column */
--@ 1293 add-column
SELECT NULL /* add-column */
--@ 1294 add-column
SELECT NULL /* add-column */
--@ 1295 create-table
SELECT NULL /* create-table */
--@ 1296 alter-type
SELECT NULL /* alter-type */
--@ 1297 add-column
SELECT NULL /* add-column */
--@ 1298 add-column
SELECT NULL /* add-column */
--@ 1299 add-column
SELECT NULL /* add-column */
--@ 1300 create-table club_petro_transacao
SELECT NULL /* create-table club_petro_transacao */
--@ 1301 add-column
SELECT NULL /* add-column */
--@ 1302 add-column
SELECT NULL /* add-column */
--@ 1303 add-column
SELECT NULL /* add-column */
--@ 1304 add-column
SELECT NULL /* add-column */
--@ 1305 update-rows
SELECT NULL /* update-rows */
--@ 1306 add-column
SELECT NULL /* add-column */
--@ 1307 add-column
SELECT NULL /* add-column */
--@ 1308 add-column
SELECT NULL /* add-column */
--@ 1309 add-column
SELECT NULL /* add-column */
--@ 1310 add-column
SELECT NULL /* add-column */
--@ 1311 add-column
SELECT NULL /* add-column */
--@ 1312 add-column
SELECT NULL /* add-column */
--@ 1313 add-column
SELECT NULL /* add-column */
--@ 1314 add-column
SELECT NULL /* add-column */
--@ 1315 create-table sangria_exclusao
SELECT NULL /* create-table sangria_exclusao */
--@ 1316 add-column
SELECT NULL /* add-column */
--@ 1317 comment
SELECT NULL /* comment */
--@ 1318 add-column
SELECT NULL /* add-column */
--@ 1319 add-column
SELECT NULL /* add-column */
--@ 1320 alter-type
SELECT NULL /* alter-type */
--@ 1321 placeholder
18
--@ 1322 add-constraint
SELECT NULL /* add-constraint */
--@ 1323 create-index
SELECT NULL /* create-index */
--@ 1324 update-rows
SELECT NULL /* update-rows */
--@ 1325 add-column
SELECT NULL /* add-column */
--@ 1326 add-column
SELECT NULL /* add-column */
--@ 1327 add-column
SELECT NULL /* add-column */
--@ 1328 create-view
SELECT NULL /* create-view */
--@ 1329 add-column
SELECT NULL /* add-column */
--@ 1330 add-column
SELECT NULL /* add-column */
--@ 1331 default-not-null
SELECT NULL /* default-not-null */
--@ 1332 create-sequence itemped_kit
SELECT NULL /* create-sequence itemped_kit */
--@ 1333 add-column
SELECT NULL /* add-column */
--@ 1334 add-column
SELECT NULL /* add-column */
--@ 1335 add-column
SELECT NULL /* add-column */
--@ 1336 add-column
SELECT NULL /* add-column */
--@ 1337 drop-view
SELECT NULL /* drop-view */
--@ 1338 add-column
SELECT NULL /* add-column */
--@ 1339 create-table venda_veiculo
SELECT NULL /* create-table venda_veiculo */
--@ 1340 add-column
SELECT NULL /* add-column */
--@ 1341 add-column
SELECT NULL /* add-column */
--@ 1342 add-column
SELECT NULL /* add-column */
--@ 1343 update-rows
SELECT NULL /* update-rows */
--@ 1344 add-column
SELECT NULL /* add-column */
--@ 1345 add-column
SELECT NULL /* add-column */
--@ 1346 add-column
SELECT NULL /* add-column */
--@ 1347 add-column
SELECT NULL /* add-column */
--@= 1348 add-column conta
ALTER TABLE conta ADD con_bl_suprimento_pdv boolean DEFAULT false
--@ 1349 add-column
SELECT NULL /* add-column */
--@ 1350 alter-type
SELECT NULL /* alter-type */
--@ 1351 add-column
SELECT NULL /* add-column */
--@ 1352 add-column
SELECT NULL /* add-column */
--@ 1353 add-column
SELECT NULL /* add-column */
--@ 1354 add-column
SELECT NULL /* add-column */
--@ 1355 add-column
SELECT NULL /* add-column */
--@ 1356 create-table cliente_grupo
SELECT NULL /* create-table cliente_grupo */
--@ 1357 add-column
SELECT NULL /* add-column */
--@ 1358 add-column
SELECT NULL /* add-column */
--@ 1359 add-column
SELECT NULL /* add-column */
--@ 1360 update-rows
SELECT NULL /* update-rows */
--@ 1361 add-column
SELECT NULL /* add-column */
--@ 1362 create-view
SELECT NULL /* create-view */
--@ 1363 drop-constraint
SELECT NULL /* drop-constraint */
--@ 1364 add-column
SELECT NULL /* add-column */
--@ 1365 add-column
SELECT NULL /* add-column */
--@ 1366 add-column
SELECT NULL /* add-column */
--@ 1367 placeholder
19
--@ 1368 add-constraint
SELECT NULL /* add-constraint */
--@ 1369 create-index
SELECT NULL /* create-index */
--@ 1370 add-column
SELECT NULL /* add-column */
--@ 1371 add-column
SELECT NULL /* add-column */
--@ 1372 comment
SELECT NULL /* comment */
--@ 1373 delete-rows
SELECT NULL /* delete-rows */
--@ 1374 add-column
SELECT NULL /* add-column */
--@ 1375 add-column
SELECT NULL /* add-column */
--@ 1376 add-column
SELECT NULL /* add-column */
--@ 1377 add-column
SELECT NULL /* add-column */
--@ 1378 create-table cliente_grupo_cliente
SELECT NULL /* create-table cliente_grupo_cliente */
--@ 1379 alter-type
SELECT NULL /* alter-type */
--@ 1380 add-column
SELECT NULL /* add-column */
--@ 1381 add-column
SELECT NULL /* add-column */
--@ 1382 update-rows
SELECT NULL /* update-rows */
--@ 1383 add-column
SELECT NULL /* add-column */
--@ 1384 add-column
SELECT NULL /* add-column */
--@ 1385 add-column
SELECT NULL /* add-column */
--@ 1386 add-column
SELECT NULL /* add-column */
--@ 1387 add-column
SELECT NULL /* add-column */
--@ 1388 add-column
SELECT NULL /* add-column */
--@ 1389 add-column
SELECT NULL /* add-column */
--@ 1390 add-column
SELECT NULL /* add-column */
--@ 1391 drop-view
SELECT NULL /* drop-view */
--@ 1392 add-column
SELECT NULL /* add-column */
--@ 1393 add-column
SELECT NULL /* add-column */
--@ 1394 add-column
SELECT NULL /* add-column */
--@ 1395 create-table
SELECT NULL /* create-table */
--@ 1396 create-table falha_integracao_bomba
SELECT NULL /* create-table falha_integracao_bomba */
--@ 1397 add-column
SELECT NULL /* add-column */
--@ 1398 add-column
SELECT NULL /* add-column */
--@ 1399 update-rows
SELECT NULL /* update-rows */
--@ 1400 add-column
SELECT NULL /* add-column */
--@ 1401 create-view
SELECT NULL /* create-view */
--@ 1402 add-column
SELECT NULL /* add-column */
--@ 1403 add-column
SELECT NULL /* add-column */
--@ 1404 add-column
SELECT NULL /* add-column */
--@ 1405 alter-type
SELECT NULL /* alter-type */
--@ 1406 add-column
SELECT NULL /* add-column */
--@ 1407 add-column
SELECT NULL /* add-column */
--@ 1408 add-column
SELECT NULL /* add-column */
--@ 1409 add-column
SELECT NULL /* add-column */
--@ 1410 add-column
SELECT NULL /* add-column */
--@ 1411 placeholder
--@ 1412 add-constraint
SELECT NULL /* add-constraint */
--@ 1413 create-index
SELECT NULL /* create-index */
--@ 1414 add-column
SELECT NULL /* add-column */
--@ 1415 add-column
SELECT NULL /* add-column */
--@ 1416 create-table medidor_tanque
SELECT NULL /* create-table medidor_tanque */
--@ 1417 add-column
SELECT NULL /* add-column */
--@ 1418 add-column
SELECT NULL /* add-column */
--@ 1419 update-rows
SELECT NULL /* update-rows */
--@ 1420 add-column
SELECT NULL /* add-column */
--@ 1421 add-column
SELECT NULL /* add-column */
--@ 1422 comment
SELECT NULL /* comment */
--@ 1423 add-column
SELECT NULL /* add-column */
--@ 1424 default-not-null
SELECT NULL /* default-not-null */
--@ 1425 create-sequence venda_veiculo_vve_cd_venda_veiculo_seq
SELECT NULL /* create-sequence venda_veiculo_vve_cd_venda_veiculo_seq */
--@ 1426 add-column
SELECT NULL /* add-column */
--@ 1427 add-column
SELECT NULL /* add-column */
--@ 1428 add-column
SELECT NULL /* add-column */
--@ 1429 add-column
SELECT NULL /* add-column */
--@ 1430 add-column
SELECT NULL /* add-column */
--@ 1431 add-column
SELECT NULL /* add-column */
--@ 1432 alter-type
SELECT NULL /* alter-type */
--@ 1433 add-column
SELECT NULL /* add-column */
--@ 1434 add-column
SELECT NULL /* add-column */
--@ 1435 create-table venda_mercafacil
SELECT NULL /* create-table venda_mercafacil */
--@ 1436 add-column
SELECT NULL /* add-column */
--@ 1437 update-rows
SELECT NULL /* update-rows */
--@ 1438 create-view
SELECT NULL /* create-view */
--@ 1439 add-column
SELECT NULL /* add-column */
--@ 1440 add-column
SELECT NULL /* add-column */
--@ 1441 add-column
SELECT NULL /* add-column */
--@ 1442 add-column
SELECT NULL /* add-column */
--@ 1443 add-column
SELECT NULL /* add-column */
--@ 1444 add-column
SELECT NULL /* add-column */
--@ 1445 add-column
SELECT NULL /* add-column */
--@ 1446 drop-view
SELECT NULL /* drop-view */
--@ 1447 drop-table
SELECT NULL /* drop-table */
--@ 1448 drop-column
SELECT NULL /* drop-column */
--@ 1449 alter-sequence
SELECT NULL /* alter-sequence */
--@ 1450 add-column
SELECT NULL /* add-column */
--@ 1451 add-column
SELECT NULL /* add-column */
--@ 1452 add-column
SELECT NULL /* add-column */
--@ 1453 add-column
SELECT NULL /* add-column */
--@ 1454 add-column
SELECT NULL /* add-column */
--@ 1455 create-table promocao
SELECT NULL /* create-table promocao */
--@ 1456 add-column
SELECT NULL /* add-column */
--@ 1457 update-rows
SELECT NULL /* update-rows */
--@ 1458 add-column
SELECT NULL /* add-column */
--@ 1459 placeholder
--@ 1460 add-constraint
SELECT NULL /* add-constraint */
--@ 1461 create-index
SELECT NULL /* create-index */
--@ 1462 add-column
SELECT NULL /* add-column */
--@ 1463 add-column
SELECT NULL /* add-column */
--@ 1464 alter-type
SELECT NULL /* alter-type */
--@ 1465 add-column
SELECT NULL /* add-column */
--@ 1466 add-column
SELECT NULL /* add-column */
--@ 1467 add-column
SELECT NULL /* add-column */
--@ 1468 add-column
SELECT NULL /* add-column */
--@ 1469 add-column
SELECT NULL /* add-column */
--@ 1470 add-column
SELECT NULL /* add-column */
--@ 1471 add-column
SELECT NULL /* add-column */
--@ 1472 comment
SELECT NULL /* comment */
--@ 1473 add-column
SELECT NULL /* add-column */
--@ 1474 add-column
SELECT NULL /* add-column */
--@ 1475 create-view
SELECT NULL /* create-view */
--@ 1476 drop-constraint
SELECT NULL /* drop-constraint */
--@ 1477 update-rows
SELECT NULL /* update-rows */
--@ 1478 add-column
SELECT NULL /* add-column */
--@ 1479 create-table promocao_item
SELECT NULL /* create-table promocao_item */
--@ 1480 add-column
SELECT NULL /* add-column */
--@ 1481 add-column
SELECT NULL /* add-column */
--@ 1482 add-column
SELECT NULL /* add-column */
--@ 1483 add-column
SELECT NULL /* add-column */
--@ 1484 add-column
SELECT NULL /* add-column */
--@ 1485 add-column
SELECT NULL /* add-column */
--@ 1486 add-column
SELECT NULL /* add-column */
--@ 1487 add-column
SELECT NULL /* add-column */
--@ 1488 alter-type
SELECT NULL /* alter-type */
--@ 1489 add-column
SELECT NULL /* add-column */
--@ 1490 add-column
SELECT NULL /* add-column */
--@ 1491 add-column
SELECT NULL /* add-column */
--@ 1492 add-column
SELECT NULL /* add-column */
--@ 1493 update-rows
SELECT NULL /* update-rows */
--@ 1494 add-column
SELECT NULL /* add-column */
--@ 1495 create-table formaspagrecebida_parcial
SELECT NULL /* create-table formaspagrecebida_parcial */
--@ 1496 add-column
SELECT NULL /* add-column */
--@ 1497 create-table
SELECT NULL /* create-table */
--@ 1498 add-column
SELECT NULL /* add-column */
--@ 1499 add-column
SELECT NULL /* add-column */
--@ 1500 add-column
SELECT NULL /* add-column */
--@ 1501 drop-view
SELECT NULL /* drop-view */
--@ 1502 add-column
SELECT NULL /* add-column */
--@ 1503 placeholder
--@ 1504 add-constraint
SELECT NULL /* add-constraint */
--@ 1505 create-index
SELECT NULL /* create-index */
--@ 1506 add-column
SELECT NULL /* add-column */
--@ 1507 add-column
SELECT NULL /* add-column */
--@ 1508 add-column
SELECT NULL /* add-column */
--@ 1509 add-column
SELECT NULL /* add-column */
--@ 1510 add-column
SELECT NULL /* add-column */
--@ 1511 create-view
SELECT NULL /* create-view */
--@ 1512 add-column
SELECT NULL /* add-column */
--@ 1513 add-column
SELECT NULL /* add-column */
--@ 1514 update-rows
SELECT NULL /* update-rows */
--@ 1515 add-column
SELECT NULL /* add-column */
--@ 1516 create-table venda_item_precos
SELECT NULL /* create-table venda_item_precos */
--@ 1517 add-column
SELECT NULL /* add-column */
--@ 1518 alter-type
SELECT NULL /* alter-type */
--@ 1519 default-not-null
SELECT NULL /* default-not-null */
--@ 1520 create-sequence formaspagrecebida_vep_cd_controle
SELECT NULL /* create-sequence formaspagrecebida_vep_cd_controle */
--@ 1521 add-column
SELECT NULL /* add-column */
--@ 1522 add-column
SELECT NULL /* add-column */
--@ 1523 add-column
SELECT NULL /* add-column */
--@ 1524 add-column
SELECT NULL /* add-column */
--@ 1525 comment
SELECT NULL /* comment */
--@= 1526 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD san_js_cedulas varchar(1000)
--@ 1527 delete-rows
SELECT NULL /* delete-rows */
--@ 1528 add-column
SELECT NULL /* add-column */
--@ 1529 add-column
SELECT NULL /* add-column */
--@ 1530 add-column
SELECT NULL /* add-column */
--@ 1531 add-column
SELECT NULL /* add-column */
--@ 1532 add-column
SELECT NULL /* add-column */
--@ 1533 add-column
SELECT NULL /* add-column */
--@ 1534 update-rows
SELECT NULL /* update-rows */
--@ 1535 add-column
SELECT NULL /* add-column */
--@ 1536 add-column
SELECT NULL /* add-column */
--@ 1537 create-table premiacao_prazo
SELECT NULL /* create-table premiacao_prazo */
--@ 1538 add-column
SELECT NULL /* add-column */
--@ 1539 add-column
SELECT NULL /* add-column */
--@ 1540 add-column
SELECT NULL /* add-column */
--@ 1541 add-column
SELECT NULL /* add-column */
--@ 1542 add-column
SELECT NULL /* add-column */
--@ 1543 add-column
SELECT NULL /* add-column */
--@ 1544 alter-type
SELECT NULL /* alter-type */
--@ 1545 add-column
SELECT NULL /* add-column */
--@ 1546 add-column
SELECT NULL /* add-column */
--@ 1547 add-column
SELECT NULL /* add-column */
--@ 1548 placeholder
  
--@ 1549 add-constraint
SELECT NULL /* add-constraint */
--@ 1550 create-index
SELECT NULL /* create-index */
--@ 1551 create-view
SELECT NULL /* create-view */
--@ 1552 set-sequence
SELECT NULL /* set-sequence */
--@ 1553 drop-object
SELECT NULL /* drop-object */
--@ 1554 add-column
SELECT NULL /* add-column */
--@ 1555 add-column
SELECT NULL /* add-column */
--@ 1556 update-rows
SELECT NULL /* update-rows */
--@ 1557 add-column
SELECT NULL /* add-column */
--@ 1558 add-column
SELECT NULL /* add-column */
--@ 1559 create-table micro_terminal
SELECT NULL /* create-table micro_terminal */
--@ 1560 add-column
SELECT NULL /* add-column */
--@ 1561 add-column
SELECT NULL /* add-column */
--@ 1562 drop-view
SELECT NULL /* drop-view */
--@ 1563 add-column
SELECT NULL /* add-column */
--@ 1564 add-column
SELECT NULL /* add-column */
--@ 1565 add-column
SELECT NULL /* add-column */
--@ 1566 add-column
SELECT NULL /* add-column */
--@ 1567 add-column
SELECT NULL /* add-column */
--@ 1568 add-column
SELECT NULL /* add-column */
--@ 1569 add-column
SELECT NULL /* add-column */
--@ 1570 add-column
SELECT NULL /* add-column */
--@ 1571 add-column
SELECT NULL /* add-column */
--@ 1572 update-rows
SELECT NULL /* update-rows */
--@ 1573 alter-type
SELECT NULL /* alter-type */
--@ 1574 add-column
SELECT NULL /* add-column */
--@ 1575 add-column
SELECT NULL /* add-column */
--@ 1576 comment
SELECT NULL /* comment */
--@ 1577 create-table plano_conta_transacao
SELECT NULL /* create-table plano_conta_transacao */
--@ 1578 add-column
SELECT NULL /* add-column */
--@ 1579 add-column
SELECT NULL /* add-column */
--@ 1580 add-column
SELECT NULL /* add-column */
--@ 1581 add-column
SELECT NULL /* add-column */
--@ 1582 add-column
SELECT NULL /* add-column */
--@ 1583 add-column
SELECT NULL /* add-column */
--@ 1584 add-column
SELECT NULL /* add-column */
--@ 1585 add-column
SELECT NULL /* add-column */
--@ 1586 create-view
SELECT NULL /* create-view */
--@ 1587 drop-constraint
SELECT NULL /* drop-constraint */
--@ 1588 add-column
SELECT NULL /* add-column */
--@ 1589 add-column
SELECT NULL /* add-column */
--@ 1590 update-rows
SELECT NULL /* update-rows */
--@ 1591 add-column
SELECT NULL /* add-column */
--@ 1592 add-column
SELECT NULL /* add-column */
--@ 1593 add-column
SELECT NULL /* add-column */
--@ 1594 placeholder
 
--@ 1595 add-constraint
SELECT NULL /* add-constraint */
--@ 1596 create-index
SELECT NULL /* create-index */
--@ 1597 create-table tribut_icms_aliq_efetiva
SELECT NULL /* create-table tribut_icms_aliq_efetiva */
--@ 1598 add-column
SELECT NULL /* add-column */
--@ 1599 add-column
SELECT NULL /* add-column */
--@ 1600 add-column
SELECT NULL /* add-column */
--@ 1601 add-column
SELECT NULL /* add-column */
--@ 1602 create-table
SELECT NULL /* create-table */
--@ 1603 alter-type
SELECT NULL /* alter-type */
--@ 1604 add-column
SELECT NULL /* add-column */
--@ 1605 add-column
SELECT NULL /* add-column */
--@ 1606 add-column
SELECT NULL /* add-column */
--@ 1607 add-column
SELECT NULL /* add-column */
--@ 1608 add-column
SELECT NULL /* add-column */
--@ 1609 add-column
SELECT NULL /* add-column */
--@ 1610 update-rows
SELECT NULL /* update-rows */
--@ 1611 add-column
SELECT NULL /* add-column */
--@ 1612 add-column
SELECT NULL /* add-column */
--@ 1613 default-not-null
SELECT NULL /* default-not-null */
--@ 1614 create-sequence itemped_vei_cd_controle
SELECT NULL /* create-sequence itemped_vei_cd_controle */
--@ 1615 add-column
SELECT NULL /* add-column */
--@ 1616 drop-view
SELECT NULL /* drop-view */
--@= 1617 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD san_ds_numero_documento varchar(20)
--@ 1618 create-table fidelidade
SELECT NULL /* create-table fidelidade */
--@ 1619 add-column
SELECT NULL /* add-column */
--@ 1620 add-column
SELECT NULL /* add-column */
--@ 1621 add-column
SELECT NULL /* add-column */
--@ 1622 add-column
SELECT NULL /* add-column */
--@ 1623 add-column
SELECT NULL /* add-column */
--@ 1624 add-column
SELECT NULL /* add-column */
--@ 1625 create-view
SELECT NULL /* create-view */
--@ 1626 add-column
SELECT NULL /* add-column */
--@ 1627 add-column
SELECT NULL /* add-column */
--@ 1628 comment
SELECT NULL /* comment */
--@ 1629 add-column
SELECT NULL /* add-column */
--@ 1630 alter-type
SELECT NULL /* alter-type */
--@ 1631 add-column
SELECT NULL /* add-column */
--@ 1632 update-rows
SELECT NULL /* update-rows */
--@ 1633 add-column
SELECT NULL /* add-column */
--@ 1634 add-column
SELECT NULL /* add-column */
--@ 1635 add-column
SELECT NULL /* add-column */
--@ 1636 create-table PRAZO_PARCELAMENTO
SELECT NULL /* create-table PRAZO_PARCELAMENTO */
--@ 1637 add-column
SELECT NULL /* add-column */
--@ 1638 add-column
SELECT NULL /* add-column */
--@ 1639 add-column
SELECT NULL /* add-column */
--@ 1640 add-column
SELECT NULL /* add-column */
--@ 1641 placeholder
-----
--@ 1642 add-constraint
SELECT NULL /* add-constraint */
--@ 1643 create-index
SELECT NULL /* create-index */
--@ 1644 add-column
SELECT NULL /* add-column */
--@ 1645 add-column
SELECT NULL /* add-column */
--@= 1646 add-column sangria_caixa
ALTER TABLE sangria_caixa ADD san_ds_numero_documento varchar(20)
--@ 1647 add-column
SELECT NULL /* add-column */
--@ 1648 add-column
SELECT NULL /* add-column */
--@ 1649 add-column
SELECT NULL /* add-column */
--@ 1650 update-rows
SELECT NULL /* update-rows */
--@ 1651 add-column
SELECT NULL /* add-column */
--@ 1652 add-column
SELECT NULL /* add-column */
--@ 1653 add-column
SELECT NULL /* add-column */
--@ 1654 drop-table
SELECT NULL /* drop-table */
--@ 1655 add-column
SELECT NULL /* add-column */
--@ 1656 create-table tribut_icms_inf_comp
SELECT NULL /* create-table tribut_icms_inf_comp */
--@ 1657 add-column
SELECT NULL /* add-column */
--@ 1658 add-column
SELECT NULL /* add-column */
--@ 1659 alter-type
SELECT NULL /* alter-type */
--@ 1660 add-column
SELECT NULL /* add-column */
--@ 1661 add-column
SELECT NULL /* add-column */
--@ 1662 add-column
SELECT NULL /* add-column */
--@ 1663 create-view
SELECT NULL /* create-view */
--@ 1664 add-column
SELECT NULL /* add-column */
--@ 1665 add-column
SELECT NULL /* add-column */
--@ 1666 add-column
SELECT NULL /* add-column */
--@ 1667 add-column
SELECT NULL /* add-column */
--@= 1668 add-column conta
ALTER TABLE conta ADD con_cd_fornecedor integer
--@ 1669 update-rows
SELECT NULL /* update-rows */
--@ 1670 add-column
SELECT NULL /* add-column */
--@ 1671 add-column
SELECT NULL /* add-column */
--@ 1672 drop-view
SELECT NULL /* drop-view */
--@ 1673 add-column
SELECT NULL /* add-column */
--@ 1674 add-column
SELECT NULL /* add-column */
--@ 1675 add-column
SELECT NULL /* add-column */
--@ 1676 create-table fornecedor
SELECT NULL /* create-table fornecedor */
--@ 1677 add-column
SELECT NULL /* add-column */
--@ 1678 comment
SELECT NULL /* comment */
--@ 1679 delete-rows
SELECT NULL /* delete-rows */
--@ 1680 add-column
SELECT NULL /* add-column */
--@ 1681 add-column
SELECT NULL /* add-column */
--@ 1682 add-column
SELECT NULL /* add-column */
--@ 1683 add-column
SELECT NULL /* add-column */
--@ 1684 add-column
SELECT NULL /* add-column */
--@ 1685 alter-type
SELECT NULL /* alter-type */
--@ 1686 add-column
SELECT NULL /* add-column */
--@ 1687 placeholder
teste
--@ 1688 add-constraint
SELECT NULL /* add-constraint */
--@ 1689 create-index
SELECT NULL /* create-index */
--@ 1690 add-column
SELECT NULL /* add-column */
--@ 1691 update-rows
SELECT NULL /* update-rows */
--@ 1692 add-column
SELECT NULL /* add-column */
--@ 1693 add-column
SELECT NULL /* add-column */
--@ 1694 add-column
SELECT NULL /* add-column */
--@ 1695 add-column
SELECT NULL /* add-column */
--@ 1696 add-column
SELECT NULL /* add-column */
--@ 1697 create-table venda_item_voucher
SELECT NULL /* create-table venda_item_voucher */
--@ 1698 add-column
SELECT NULL /* add-column */
--@ 1699 add-column
SELECT NULL /* add-column */
--@ 1700 create-view
SELECT NULL /* create-view */
--@ 1701 drop-constraint
SELECT NULL /* drop-constraint */
--@ 1702 add-column
SELECT NULL /* add-column */
--@ 1703 add-column
SELECT NULL /* add-column */
--@ 1704 add-column
SELECT NULL /* add-column */
--@ 1705 create-table
SELECT NULL /* create-table */
--@ 1706 add-column
SELECT NULL /* add-column */
--@ 1707 add-column
SELECT NULL /* add-column */
--@ 1708 update-rows
SELECT NULL /* update-rows */
--@ 1709 add-column
SELECT NULL /* add-column */
--@ 1710 default-not-null
SELECT NULL /* default-not-null */
--@ 1711 create-sequence venda_item_voucher_seq
SELECT NULL /* create-sequence venda_item_voucher_seq */
--@ 1712 add-column
SELECT NULL /* add-column */
--@ 1713 add-column
SELECT NULL /* add-column */
--@ 1714 add-column
SELECT NULL /* add-column */
--@ 1715 alter-type
SELECT NULL /* alter-type */
--@ 1716 add-column
SELECT NULL /* add-column */
--@ 1717 add-column
SELECT NULL /* add-column */
--@ 1718 create-table produto_aliq_efetiva
SELECT NULL /* create-table produto_aliq_efetiva */
--@ 1719 add-column
SELECT NULL /* add-column */
--@ 1720 add-column
SELECT NULL /* add-column */
--@ 1721 add-column
SELECT NULL /* add-column */
--@ 1722 add-column
SELECT NULL /* add-column */
--@ 1723 add-column
SELECT NULL /* add-column */
--@ 1724 add-column
SELECT NULL /* add-column */
--@ 1725 add-column
SELECT NULL /* add-column */
--@ 1726 update-rows
SELECT NULL /* update-rows */
--@ 1727 add-column
SELECT NULL /* add-column */
--@ 1728 drop-view
SELECT NULL /* drop-view */
--@ 1729 add-column
SELECT NULL /* add-column */
--@ 1730 comment
SELECT NULL /* comment */
--@ 1731 add-column
SELECT NULL /* add-column */
--@ 1732 add-column
SELECT NULL /* add-column */
--@ 1733 placeholder
xxx
--@ 1734 add-constraint
SELECT NULL /* add-constraint */
--@ 1735 create-index
SELECT NULL /* create-index */
--@ 1736 add-column
SELECT NULL /* add-column */
--@ 1737 add-column
SELECT NULL /* add-column */
--@ 1738 create-table documentos_assinados
SELECT NULL /* create-table documentos_assinados */
--@ 1739 add-column
SELECT NULL /* add-column */
--@ 1740 create-view
SELECT NULL /* create-view */
--@ 1741 add-column
SELECT NULL /* add-column */
--@ 1742 add-column
SELECT NULL /* add-column */
--@ 1743 add-column
SELECT NULL /* add-column */
--@ 1744 alter-type
SELECT NULL /* alter-type */
--@ 1745 add-column
SELECT NULL /* add-column */
--@ 1746 add-column
SELECT NULL /* add-column */
--@ 1747 add-column
SELECT NULL /* add-column */
--@ 1748 update-rows
SELECT NULL /* update-rows */
--@ 1749 add-column
SELECT NULL /* add-column */
--@ 1750 add-column
SELECT NULL /* add-column */
--@ 1751 add-column
SELECT NULL /* add-column */
--@ 1752 add-column
SELECT NULL /* add-column */
--@ 1753 add-column
SELECT NULL /* add-column */
--@ 1754 add-column
SELECT NULL /* add-column */
