-- Demo members of the chamber, their people, partners, addresses and
-- telephones. Dates are ISO text, as the SQLite path stores them.
INSERT INTO il (ILKODU, ILADI) VALUES (6, 'Ankara');
INSERT INTO il (ILKODU, ILADI) VALUES (16, 'Bursa');
INSERT INTO il (ILKODU, ILADI) VALUES (34, 'İstanbul');
INSERT INTO il (ILKODU, ILADI) VALUES (35, 'İzmir');
INSERT INTO il (ILKODU, ILADI) VALUES (61, 'Trabzon');

INSERT INTO ilce (ILCEKODU, ILKODU, ILCEADI) VALUES (601, 6, 'Çankaya');
INSERT INTO ilce (ILCEKODU, ILKODU, ILCEADI) VALUES (602, 6, 'Yenimahalle');
INSERT INTO ilce (ILCEKODU, ILKODU, ILCEADI) VALUES (1601, 16, 'Nilüfer');
INSERT INTO ilce (ILCEKODU, ILKODU, ILCEADI) VALUES (1602, 16, 'Osmangazi');
INSERT INTO ilce (ILCEKODU, ILKODU, ILCEADI) VALUES (3401, 34, 'Kadıköy');
INSERT INTO ilce (ILCEKODU, ILKODU, ILCEADI) VALUES (3402, 34, 'Beşiktaş');
INSERT INTO ilce (ILCEKODU, ILKODU, ILCEADI) VALUES (3403, 34, 'Şişli');
INSERT INTO ilce (ILCEKODU, ILKODU, ILCEADI) VALUES (3501, 35, 'Bornova');
INSERT INTO ilce (ILCEKODU, ILKODU, ILCEADI) VALUES (3502, 35, 'Konak');
INSERT INTO ilce (ILCEKODU, ILKODU, ILCEADI) VALUES (6101, 61, 'Ortahisar');

INSERT INTO adrestipi (ADRESTIPIKODU, ADRESTIPI) VALUES (1, 'İş Adresi');
INSERT INTO adrestipi (ADRESTIPIKODU, ADRESTIPI) VALUES (2, 'Fabrika Adresi');
INSERT INTO adrestipi (ADRESTIPIKODU, ADRESTIPI) VALUES (3, 'Şube Adresi');
INSERT INTO adrestipi (ADRESTIPIKODU, ADRESTIPI) VALUES (4, 'Ev Adresi');

INSERT INTO telefontipi (TELEFONTIPIKODU, TELEFONTIPI) VALUES (1, 'İş Telefonu');
INSERT INTO telefontipi (TELEFONTIPIKODU, TELEFONTIPI) VALUES (2, 'Faks');
INSERT INTO telefontipi (TELEFONTIPIKODU, TELEFONTIPI) VALUES (3, 'Cep Telefonu');

INSERT INTO odabolge (ODABOLGEKODU, ODABOLGEADI) VALUES (1, 'Merkez Bölge');
INSERT INTO odabolge (ODABOLGEKODU, ODABOLGEADI) VALUES (2, 'Organize Sanayi Bölgesi');
INSERT INTO ticaretsicilbolgesi (TSMBOLGESIKODU, TSMBOLGESITANIMI, TSMACIKLAMA) VALUES (1, 'Ankara Ticaret Sicili Müdürlüğü', 'Merkez');
INSERT INTO ticaretsicilbolgesi (TSMBOLGESIKODU, TSMBOLGESITANIMI, TSMACIKLAMA) VALUES (2, 'İstanbul Ticaret Sicili Müdürlüğü', 'Şube');

-- 1001: several addresses of several types, two of them correspondence
-- addresses; partners that are a person, an institution and neither.
INSERT INTO kurum VALUES (1001, 'Karadeniz Tekstil Sanayi ve Ticaret A.Ş.', '5230041187', '101245', '1987-05-12', 1, 1, 'info@karadeniztekstil.com.tr');
-- 1002: exactly one address.
INSERT INTO kurum VALUES (1002, 'Ege Gıda Pazarlama Ltd. Şti.', '3250987712', '45872', '2004-09-01', 1, 2, 'iletisim@egegida.com.tr');
-- 1003: three addresses, one of them for correspondence.
INSERT INTO kurum VALUES (1003, 'Anadolu Makine İmalat A.Ş.', '0680021459', '77310', '1995-02-20', 2, 1, 'satis@anadolumakine.com.tr');
-- 1004: no address, no telephone, no authorised person.
INSERT INTO kurum VALUES (1004, 'Boğaziçi Lojistik ve Dış Ticaret Ltd. Şti.', '1870334290', '903114', '2016-11-23', 1, 2, NULL);

INSERT INTO kisi VALUES (501, 'Ahmet', 'Yılmaz', '12345678901', '1962-03-04');
INSERT INTO kisi VALUES (502, 'Ayşe', 'Karadeniz', '23456789012', '1970-07-19');
INSERT INTO kisi VALUES (503, 'Mehmet Ali', 'Öztürk', '34567890123', '1958-12-01');
INSERT INTO kisi VALUES (504, 'Zeynep', 'Çelik', '45678901234', '1981-01-27');
INSERT INTO kisi VALUES (505, 'Hüseyin', 'Şahin', '56789012345', '1975-10-08');
INSERT INTO kisi VALUES (506, 'Gülşen', 'Doğan', '67890123456', '1988-04-15');

INSERT INTO ortaklar VALUES (9001, 1001, 502, NULL, 60.00, 600000.00, '1987-05-12');
INSERT INTO ortaklar VALUES (9002, 1001, NULL, 1003, 35.00, 350000.00, '1999-01-04');
INSERT INTO ortaklar VALUES (9003, 1001, NULL, NULL, 5.00, 50000.00, '1987-05-12');
INSERT INTO ortaklar VALUES (9004, 1002, 504, NULL, 100.00, 250000.00, '2004-09-01');
INSERT INTO ortaklar VALUES (9005, 1003, 503, NULL, 70.00, 1400000.00, '1995-02-20');
INSERT INTO ortaklar VALUES (9006, 1003, 505, NULL, 30.00, 600000.00, '2010-06-30');

INSERT INTO adres VALUES (70001, 1001, 1, NULL, 'Atatürk Bulvarı No: 112', 'Kat: 4 Daire: 9', '06680', 'Kavaklıdere', 6, 601, 90, 'T', 'F', '2015-03-10', '2022-08-01');
INSERT INTO adres VALUES (70002, 1001, 2, NULL, 'Organize Sanayi Bölgesi 3. Cadde No: 7', NULL, '16140', 'Görükle', 16, 1601, 90, 'F', 'F', '2015-03-10', NULL);
INSERT INTO adres VALUES (70003, 1001, 3, NULL, 'Bağdat Caddesi No: 245', 'Suadiye', '34740', 'Suadiye', 34, 3401, 90, 'T', 'F', '2018-06-22', NULL);
INSERT INTO adres VALUES (70004, 1001, 4, 501, 'Cinnah Caddesi No: 18/3', NULL, '06690', 'Çankaya', 6, 601, 90, 'F', 'F', '2019-01-15', NULL);
INSERT INTO adres VALUES (70010, 1002, 1, NULL, 'Kıbrıs Şehitleri Caddesi No: 41', 'Alsancak', '35220', 'Alsancak', 35, 3502, 90, 'T', 'F', '2004-09-01', '2021-02-11');
INSERT INTO adres VALUES (70020, 1003, 1, NULL, 'İvedik OSB 1354. Cadde No: 22', NULL, '06378', 'İvedik', 6, 602, 90, 'T', 'F', '1995-02-20', NULL);
INSERT INTO adres VALUES (70021, 1003, 2, NULL, 'Demirtaş OSB Mustafa Karaer Cad. No: 5', NULL, '16245', 'Demirtaş', 16, 1602, 90, 'F', 'F', '2001-07-09', NULL);
INSERT INTO adres VALUES (70022, 1003, 3, NULL, 'Büyükdere Caddesi No: 120', 'Esentepe', '34394', 'Esentepe', 34, 3403, 90, 'F', 'F', '2012-12-03', NULL);

INSERT INTO telefon VALUES (80001, 1001, NULL, 1, '90', '3124261100', 'Santral', '2015-03-10', NULL);
INSERT INTO telefon VALUES (80002, 1001, NULL, 2, '90', '3124261199', 'Muhasebe faksı', '2015-03-10', NULL);
INSERT INTO telefon VALUES (80003, 1001, 501, 3, '90', '5323104455', 'Ahmet Yılmaz', '2019-01-15', NULL);
INSERT INTO telefon VALUES (80010, 1002, NULL, 1, '90', '2324630022', NULL, '2004-09-01', NULL);
INSERT INTO telefon VALUES (80020, 1003, NULL, 1, '90', '3123945500', 'Satış', '1995-02-20', NULL);
INSERT INTO telefon VALUES (80021, 1003, NULL, 2, '90', '3123945501', NULL, '1995-02-20', NULL);
