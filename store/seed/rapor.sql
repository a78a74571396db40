-- The demo report store. rb_item.TEMPLATE is filled from store/templates
-- (<ITEM_ID>-<name>.json) by "kavrelin store init".
INSERT INTO rb_folder (FOLDER_ID, FOLDER_NAME, PARENT_ID) VALUES (0, 'Raporlar', -1);
INSERT INTO rb_folder (FOLDER_ID, FOLDER_NAME, PARENT_ID) VALUES (5, 'Arşiv', 0);

INSERT INTO rb_sql (SQLID, SQLADI, SQL, ACIKLAMA) VALUES (1, 'Üye Bilgileri',
'SELECT KURUM.KURUMNO, KURUM.KURUMUNVANI, KURUM.VERGINO, KURUM.SICILNO, KURUM.KURULUSTARIHI, KURUM.EMAIL
FROM ADR.KURUM KURUM WHERE KURUM.KURUMNO = :KURUMNO',
'Üyenin unvanı, vergi ve sicil numarası');
INSERT INTO rb_sql (SQLID, SQLADI, SQL, ACIKLAMA) VALUES (2, 'Faaliyet Belgesi',
'SELECT KURUM.KURUMNO, KURUM.KURUMUNVANI, KURUM.SICILNO, KURUM.KURULUSTARIHI, LOGO.LOGO
FROM ADR.KURUM KURUM LEFT JOIN ADR.KURUMLOGO LOGO ON LOGO.KURUMNO = KURUM.KURUMNO
WHERE KURUM.KURUMNO = :KURUMNO',
'Faaliyet belgesinin üye bilgileri, üyenin logosuyla');


-- The member list of docs/authoring.md: members from the given number on,
-- by chamber region, with their partners' capital.
INSERT INTO rb_sql (SQLID, SQLADI, SQL, ACIKLAMA) VALUES (3, 'Üye Listesi',
'SELECT KURUM.KURUMNO, KURUM.KURUMUNVANI, BOLGE.ODABOLGEADI,
(SELECT SUM(ORTAK.SERMAYEPAYI) FROM ADR.ORTAKLAR ORTAK WHERE ORTAK.KURUMNO = KURUM.KURUMNO) AS SERMAYE
FROM ADR.KURUM KURUM, ADR.ODABOLGE BOLGE
WHERE BOLGE.ODABOLGEKODU = KURUM.ODABOLGEKODU AND KURUM.KURUMNO >= :KURUMNO
ORDER BY BOLGE.ODABOLGEADI, KURUM.KURUMNO',
'Üyeler oda bölgelerine göre, ortak sermayeleriyle');

-- Item 1: the member information sheet; 2: the certificate letter with
-- manually entered fields; 3: in a folder other than 0; 4: not a report.
INSERT INTO rb_item VALUES (1, 0, 'Üye Bilgi Formu', 0, 1, 45650.5, 0, NULL, 1, 'U', 'Üye Bilgi Formu', 'R');
INSERT INTO rb_item VALUES (2, 0, 'Faaliyet Belgesi', 0, 1, 45650.5, 0, NULL, 2, 'U', 'Faaliyet Belgesi', 'R');
INSERT INTO rb_item VALUES (3, 5, 'Eski Üye Bilgi Formu', 0, 1, 43100.25, 0, NULL, 1, 'U', 'Eski Üye Bilgi Formu', 'R');
INSERT INTO rb_item VALUES (4, 0, 'Ortak Kod Modülü', 0, 2, 45650.5, 0, NULL, 1, 'U', 'Ortak Kod Modülü', 'K');
-- Item 5: the member list of docs/authoring.md (stored query 3).
INSERT INTO rb_item VALUES (5, 0, 'Üye Listesi', 0, 1, 46014.5, 0, NULL, 3, 'U', 'Üye Listesi', 'R');

INSERT INTO parametre (ITEMID, ITEMID2, PARAMETRE1, PARAMETRE2, PARAMETRE3, PARAMETRE6)
VALUES (2, NULL, 'Belge Sayısı', 'Verildiği Makam', 'Düzenleyen Personel', 'Açıklama');

INSERT INTO tanim (TANIMID, TANIMDEGERI, ACIKLAMA) VALUES ('DEBUG_MODE', '0', 'Tanı iletileri: 1 açık, başka her değer kapalı');
INSERT INTO tanim (TANIMID, TANIMDEGERI, ACIKLAMA) VALUES ('ADRES_PARAMETRE', 'A', 'A tümü, Y yazışma, S seçim, sayı adres tipi');

-- Fixed SQL 1: the address query. It ends with a condition of its WHERE
-- clause, so that a filter can go on a new last line.
INSERT INTO sabitsqller (SABITSQLID, SQL, ACIKLAMA) VALUES (1,
'SELECT ADRES.*,IL.ILADI,ILCE.ILCEADI,TIP.ADRESTIPI AS ADRTIPI  FROM ADR.ADRES ADRES, ADR.IL IL ,ADR.ILCE ILCE, ADR.ADRESTIPI TIP WHERE  TIP.ADRESTIPIKODU = ADRES.ADRESTIPIKODU AND
ADRES.ILKODU = IL.ILKODU AND ADRES.ILCEKODU = ILCE.ILCEKODU AND ADRES.KURUMNO = :KURUMNO',
'Üyenin adresleri (adres süzgecinin temel sorgusu)');

INSERT INTO kurumtanimlari VALUES ('Velmora Ticaret ve Sanayi Odası', 'Av. Selim Karaca', '2026/1187',
'Kızılay Mahallesi Gazi Mustafa Kemal Bulvarı No: 37 Çankaya / Ankara', 'bilgi@velmoratso.org.tr',
'3124180000', '3124180001', '3124180099');

INSERT INTO template (TEMPLATE) VALUES ('');
